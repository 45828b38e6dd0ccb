#pragma once

#include "tessavin/collection/CollectionKeepsake.hpp"
#include "tessavin/collection/JourneyMilestone.hpp"
#include "tessavin/ecosystem/WorldSettlementCause.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <cstdint>
#include <optional>
#include <string>

/// The short display texts of the collection sheet and the milestone toast, in the interface language.
namespace velmora::CollectionCopy {

std::string speciesLine(std::int64_t assetNumber);
/// The world catalog's name of the species in the interface language; the number, zero-padded to two
/// digits, where there is no catalog or the catalog has no such species.
std::string speciesName(std::int64_t assetNumber,
                        const std::optional<CatalogManifest>& catalog = CatalogManifest::shared());
std::string cause(std::optional<tessavin::WorldSettlementCause> cause);
std::string title(tessavin::JourneyMilestone milestone);
std::string line(tessavin::JourneyMilestone milestone);
/// The milestone's symbol when our symbol table draws it, else "seal".
std::string symbol(tessavin::JourneyMilestone milestone);
std::string source(const tessavin::CollectionKeepsake::Source& source);
std::string keepsakeLine(const tessavin::CollectionKeepsake& keepsake,
                         const std::optional<std::string>& label);

} // namespace velmora::CollectionCopy
