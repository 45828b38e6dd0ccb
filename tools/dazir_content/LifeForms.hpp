#pragma once

#include "CatalogMeshBuilder.hpp"
#include "ContentMath.hpp"

#include <numbers>

namespace dazir_content::species {

using Look = CatalogMeshBuilder::Look;
using Axes = CatalogMeshBuilder::Axes;

// The plain timber of floating and island-made things alike.
inline constexpr kit::Float3 wood{0.42f, 0.30f, 0.19f};
// Dark wrought iron, for frames and fittings.
inline constexpr kit::Float3 iron{0.16f, 0.17f, 0.18f};

// A plain part of `colour` with a pigment code and a roughness.
inline Look paint(kit::Float3 colour, float pigment = 1, float roughness = 0.6f)
{
    Look look;
    look.colour = colour;
    look.pigment = pigment;
    look.material.x = roughness;
    return look;
}

// Axes squashed or stretched along each of their own directions (a ring flattened into a band, a tilted
// disc): the builder's solids take any linear axes.
inline Axes scaled(const Axes& axes, kit::Float3 by)
{
    return {axes.x * by.x, axes.y * by.y, axes.z * by.z};
}

// The model of one catalog species, in asset space (x, y level, z up; movers head along +y, the studio
// camera looks from +y). Each zone's species are built in a file of their own. Returns false for a
// number the zone does not hold.
bool buildSurfaceSpecies(int number, CatalogMeshBuilder& mesh);
bool buildUnderwaterSpecies(int number, CatalogMeshBuilder& mesh);
bool buildReefSpecies(int number, CatalogMeshBuilder& mesh);
bool buildShoreSpecies(int number, CatalogMeshBuilder& mesh);
bool buildLandSpecies(int number, CatalogMeshBuilder& mesh);
bool buildGardenSpecies(int number, CatalogMeshBuilder& mesh);
bool buildSkySpecies(int number, CatalogMeshBuilder& mesh);
bool buildSpaceSpecies(int number, CatalogMeshBuilder& mesh);

} // namespace dazir_content::species
