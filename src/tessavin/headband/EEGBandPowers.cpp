/*
 * Sums the five band powers, scales them to shares of that sum and converts them to and from JSON.
 */
#include "tessavin/headband/EEGBandPowers.hpp"

#include <limits>

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

double EEGBandPowers::total() const
{
    return delta + theta + alpha + beta + gamma;
}

EEGBandPowers EEGBandPowers::relative() const
{
    double sum = total();
    const double smallest = std::numeric_limits<double>::min();
    // Written as a negation so that a NaN sum is replaced too. Powers of 1, 1, 2, 0 and 0 give
    // shares of 0.25, 0.25, 0.5, 0 and 0.
    if (!(sum > smallest))
        sum = smallest;
    return {delta / sum, theta / sum, alpha / sum, beta / sum, gamma / sum};
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::EEGBandPowers>::encode(const tessavin::EEGBandPowers& powers)
{
    JsonWriter writer;
    writer.set("delta", powers.delta).set("theta", powers.theta).set("alpha", powers.alpha);
    writer.set("beta", powers.beta).set("gamma", powers.gamma);
    return std::move(writer).json();
}

tessavin::EEGBandPowers kit::JsonCoding<tessavin::EEGBandPowers>::decode(const Json& value,
                                                                         const std::string& path)
{
    JsonReader reader(value, path);
    // The values fill the struct by position, so their order must follow the order of its fields.
    return {reader.required<double>("delta"), reader.required<double>("theta"),
            reader.required<double>("alpha"), reader.required<double>("beta"),
            reader.required<double>("gamma")};
}
