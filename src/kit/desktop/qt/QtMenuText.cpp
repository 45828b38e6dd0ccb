/*
 * Doubles each ampersand in one pass, so "Save & Quit" becomes "Save && Quit".
 */
#include "kit/desktop/qt/QtMenuText.hpp"

namespace kit::qt {

QString menuText(const std::string& title)
{
    QString text = QString::fromStdString(title);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

} // namespace kit::qt
