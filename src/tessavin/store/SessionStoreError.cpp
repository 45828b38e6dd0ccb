/*
 * Builds the store's errors through one named factory per kind. A factory makes an object with its
 * kind fixed, moves in the values that kind carries, then calls finish(), which turns them into
 * the user's description and the log label. Both texts are stored once, so the accessors and
 * what() only hand out references or pointers into the error object. Fields that a kind does not
 * use keep their defaults: an empty path or string, or version 0.
 */
#include "tessavin/store/SessionStoreError.hpp"

#include "tessavin/store/TextTemplate.hpp"

namespace tessavin {

namespace {

// Keeps only the last path component, so "/data/a.json" is shown as "a.json"; a path ending in a
// slash gives an empty name.
std::string name(const std::filesystem::path& url)
{
    return url.filename().string();
}

} // namespace

SessionStoreError SessionStoreError::unreadableFile(std::filesystem::path url, std::string reason)
{
    SessionStoreError error(Kind::unreadableFile);
    error.url_ = std::move(url);
    error.reason_ = std::move(reason);
    // Has to come after the fields are set, because finish() reads them and nothing rebuilds the
    // texts later.
    error.finish();
    return error;
}

SessionStoreError SessionStoreError::unsupportedVersion(std::int64_t version)
{
    SessionStoreError error(Kind::unsupportedVersion);
    error.version_ = version;
    error.finish();
    return error;
}

SessionStoreError SessionStoreError::recoveryFileChanged(std::filesystem::path url)
{
    SessionStoreError error(Kind::recoveryFileChanged);
    error.url_ = std::move(url);
    error.finish();
    return error;
}

SessionStoreError SessionStoreError::writesBlocked(std::filesystem::path url)
{
    SessionStoreError error(Kind::writesBlocked);
    error.url_ = std::move(url);
    error.finish();
    return error;
}

SessionStoreError SessionStoreError::readOnly(std::filesystem::path url)
{
    SessionStoreError error(Kind::readOnly);
    error.url_ = std::move(url);
    error.finish();
    return error;
}

SessionStoreError SessionStoreError::primaryChanged(std::filesystem::path url,
                                                    std::filesystem::path conflictCopy)
{
    SessionStoreError error(Kind::primaryChanged);
    error.url_ = std::move(url);
    error.conflictCopy_ = std::move(conflictCopy);
    error.finish();
    return error;
}

// Picks both texts by kind. The switch has no default, so a new kind without a case here would
// leave the description and the label empty.
void SessionStoreError::finish()
{
    using textTemplate::fill;
    switch (kind_) {
    case Kind::unreadableFile:
        description_ = fill("无法读取本地记录（{0}）。原文件已保留：{1}", {name(url_), reason_});
        logLabel_ = "unreadableFile";
        break;
    case Kind::unsupportedVersion:
        description_ = fill("本地记录版本 {0} 暂不支持，原文件已保留。", {std::to_string(version_)});
        // The one label that carries a value: version 5 gives "unsupportedVersion(5)". The others
        // are fixed words, so paths and reasons do not reach the log through them.
        logLabel_ = "unsupportedVersion(" + std::to_string(version_) + ")";
        break;
    case Kind::recoveryFileChanged:
        description_ = fill("恢复期间 {0} 已被修改，已停止写入以保留更新后的记录。", {name(url_)});
        logLabel_ = "recoveryFileChanged";
        break;
    case Kind::writesBlocked:
        description_ = fill("为保护已有记录，暂停写入 {0}。请先备份并检查原文件。", {name(url_)});
        logLabel_ = "writesBlocked";
        break;
    case Kind::readOnly:
        // Names no file, although url() still returns the primary's path.
        description_ = "另一个Sorelle正在使用这份记录，本窗口只读。";
        logLabel_ = "readOnly";
        break;
    case Kind::primaryChanged:
        // Names the conflict copy, not the primary, since the copy is where this window's content
        // went.
        description_ =
            fill("记录已被另一个进程修改，没有覆盖它；本窗口的内容另存为 {0}。", {name(conflictCopy_)});
        logLabel_ = "primaryChanged";
        break;
    }
}

} // namespace tessavin
