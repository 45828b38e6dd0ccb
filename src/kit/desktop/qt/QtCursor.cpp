/*
 * Translates pointer shapes between the kit and Qt by scanning one table from either side, so a
 * new row serves both directions.
 */
#include "kit/desktop/qt/QtCursor.hpp"

#include <Qt>

#include <array>
#include <utility>

namespace kit::qt {
namespace {

// No shape repeats on either side, so each listed one survives the round trip.
constexpr std::array<std::pair<CursorShape, Qt::CursorShape>, 9> pairs{{
    {CursorShape::arrow, Qt::ArrowCursor},
    {CursorShape::pointingHand, Qt::PointingHandCursor},
    {CursorShape::iBeam, Qt::IBeamCursor},
    {CursorShape::openHand, Qt::OpenHandCursor},
    {CursorShape::closedHand, Qt::ClosedHandCursor},
    {CursorShape::resizeLeftRight, Qt::SizeHorCursor},
    {CursorShape::resizeUpDown, Qt::SizeVerCursor},
    {CursorShape::crosshair, Qt::CrossCursor},
    {CursorShape::notAllowed, Qt::ForbiddenCursor},
}};

} // namespace

int toQtCursor(CursorShape shape)
{
    for (const auto& [kit, platform] : pairs)
        if (kit == shape)
            return platform;
    return Qt::ArrowCursor;
}

CursorShape fromQtCursor(int shape)
{
    for (const auto& [kit, platform] : pairs)
        if (platform == shape)
            return kit;
    // Qt shapes without a row, such as Qt::WaitCursor, also read as arrow.
    return CursorShape::arrow;
}

} // namespace kit::qt
