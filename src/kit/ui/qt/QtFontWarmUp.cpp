#include "kit/ui/qt/QtFontWarmUp.hpp"

#include "kit/ui/Font.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <QImage>
#include <QTextLayout>

#include <initializer_list>

namespace kit::qt {

namespace {

// Lays out a line of Chinese, Latin letters, digits and punctuation in each of the kit's designs, for
// either script and each of `weights`, as the text engine does.
void useEveryFace(std::initializer_list<FontWeight> weights)
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    // One of the interface's own texts (its punctuation too), then Latin letters, digits and dashes.
    const QString line =
        QString::fromUtf8("只轻调已有的光、动作与声音。静止不等于专注，脉搏不代表情绪；缺失时回到自然。") +
        QString::fromUtf8(" 25:00 — Sorelle Today’s sea");
    for (const Script script : {Script::cjk, Script::latin}) {
        for (const FontDesign design : {FontDesign::standard, FontDesign::serif, FontDesign::monospaced}) {
            for (const FontWeight weight : weights) {
                QTextLayout layout(line, makeFont(Font::system(15, weight, design), 1, script), &device);
                layout.beginLayout();
                while (layout.createLine().isValid()) {
                }
                layout.endLayout();
            }
        }
    }
}

} // namespace

QtFontWarmUp::QtFontWarmUp(std::function<void()> done)
    : worker_([done = std::move(done)] {
          // One weight is enough here: the fallback lists do not depend on it.
          useEveryFace({FontWeight::regular});
          if (done) {
              done();
          }
      })
{
}

QtFontWarmUp::~QtFontWarmUp()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

void QtFontWarmUp::useHere()
{
    if (worker_.joinable()) {
        worker_.join();
    }
    // The regular weight only: each weight has faces (files) of its own, and every face a thread opens
    // stays mapped while it lives (tens of megabytes for the others); another weight still opens its faces
    // where it is first used.
    useEveryFace({FontWeight::regular});
}

} // namespace kit::qt
