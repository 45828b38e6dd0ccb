#pragma once

#include <optional>
#include <string>

namespace tessavin {

// The blood-oxygen slot; empty until a validated source feeds it.
struct PhysiologySpO2 {
    std::optional<double> percent;
    std::string source = "未接入";
    bool isValid = false;
    std::string reason = "当前设备只提供原始光学流，尚无经验证的 SpO₂ 通道与标定";

    bool operator==(const PhysiologySpO2&) const = default;
};

} // namespace tessavin
