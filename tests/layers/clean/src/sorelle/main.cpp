/*
 * Does nothing but include two project headers and return zero.
 */
#include <QApplication>

#include "kit/desktop/qt/QtWindow.hpp"
#include "velmora/sheets/IntentSheet.hpp"

int main()
{
    return 0;
}
