#pragma once

#include "kit/ui/Binding.hpp"

namespace sorelle_test {

/// A binding that reads and writes a test's own variable, so a test can set a control's value and see
/// what the control wrote back.
template <class T> kit::Binding<T> bind(T& v)
{
    return {[&v] { return v; }, [&v](T n) { v = n; }};
}

} // namespace sorelle_test
