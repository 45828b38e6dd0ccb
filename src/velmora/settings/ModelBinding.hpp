#pragma once

#include "kit/ui/Binding.hpp"
#include "velmora/app/AppModel.hpp"

#include <memory>

namespace velmora {

/// A two-way binding on one published setting of the model; writing runs the setting's own reaction
/// (which stores it), as any other assignment would.
template <class T>
kit::Binding<T> modelBinding(const std::shared_ptr<AppModel>& model, ModelValue<T> AppModel::*member)
{
    return {[model, member] { return ((*model).*member).get(); },
            [model, member](T value) { ((*model).*member) = std::move(value); }};
}

} // namespace velmora
