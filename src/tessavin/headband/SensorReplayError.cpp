/*
 * Maps each error kind to a fixed Chinese message, which the constructor hands to the
 * runtime_error base so that what() returns it.
 */
#include "tessavin/headband/SensorReplayError.hpp"

namespace tessavin {
namespace {

const char* describe(SensorReplayError::Kind kind)
{
    switch (kind) {
    case SensorReplayError::Kind::unsupportedMetadata:
        return "仅支持本项目生成的合成演示记录；元数据或单位不匹配。";
    case SensorReplayError::Kind::invalidFrames:
        return "合成回放包含空数据、无效数值或不递增的时间。";
    }
    return "";
}

} // namespace

SensorReplayError::SensorReplayError(Kind kind) : std::runtime_error(describe(kind)), kind_(kind)
{
}

} // namespace tessavin
