#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <optional>
#include <string>

namespace velmora {

class AppModel;

/// The developer's aurora tuner: the aurora shown outside a rest, driven by a hand-set input or one of
/// three preset strengths, and its nine look settings. Every control is bound to the model, which stores
/// the look and the manual input on every change and hands them to the renderer with the aurora scene;
/// the two preview switches are never stored. The tuner keeps nothing of its own.
struct AuroraTuningControls {
    AppModel* model = nullptr;

    /// The value texts of the rows: a look value as whole percent (cut toward zero), the manual signal's
    /// low/neutral/high word, the occurrence latitude's word, the manual minutes, the glow gain.
    static std::string percentText(double value);
    static std::string signalWord(double signal);
    static std::string latitudeWord(double ring);
    static std::string minutesText(double minutes);
    static std::string gainText(double gain);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View switches() const;
    kit::View manualGroup() const;
    kit::View lookGroups() const;
    /// A titled row with its value text above a continuous slider labelled by the title.
    static kit::View slider(const std::string& title, kit::Binding<double> value,
                            const std::optional<std::string>& detail, double minimum, double maximum);
    kit::View presetButton(const char* title, double signal, double minutes) const;
};

} // namespace velmora
