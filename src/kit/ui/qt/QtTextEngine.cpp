#include "kit/ui/qt/QtTextEngine.hpp"

#include "kit/ui/Node.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLine>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace kit::qt {

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "sorelle";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Text is laid out for a device of 72 dots per inch, so a font's point size is
// its size in our points whatever the screen.
static QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(2835);
        return img;
    }();
    return &device;
}

static QFont::Weight qtWeight(FontWeight w)
{
    switch (w) {
    case FontWeight::ultraLight:
        return QFont::ExtraLight;
    case FontWeight::thin:
        return QFont::Thin;
    case FontWeight::light:
        return QFont::Light;
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

// The face of each weight in the Noto CJK families (fonts-noto-cjk and
// fonts-noto-cjk-extra): a weight between two faces takes the nearer one,
// leaning light below regular and heavy above it, as CSS font matching does.
static QString cjkStyle(FontWeight w, bool serif)
{
    switch (w) {
    case FontWeight::ultraLight:
        return serif ? QStringLiteral("ExtraLight") : QStringLiteral("Thin");
    case FontWeight::thin:
        return serif ? QStringLiteral("ExtraLight") : QStringLiteral("Thin");
    case FontWeight::light:
        return QStringLiteral("Light");
    case FontWeight::regular:
        return QStringLiteral("Regular");
    case FontWeight::medium:
        return QStringLiteral("Medium");
    case FontWeight::semibold:
        return serif ? QStringLiteral("SemiBold") : QStringLiteral("Bold");
    case FontWeight::bold:
        return QStringLiteral("Bold");
    case FontWeight::heavy:
    case FontWeight::black:
        return QStringLiteral("Black");
    }
    return QStringLiteral("Regular");
}

// The Latin faces of the same designs (fonts-noto-core) name their weights by the usual style names.
static QString latinStyle(FontWeight w)
{
    switch (w) {
    case FontWeight::ultraLight:
        return QStringLiteral("Thin");
    case FontWeight::thin:
        return QStringLiteral("ExtraLight");
    case FontWeight::light:
        return QStringLiteral("Light");
    case FontWeight::regular:
        return QStringLiteral("Regular");
    case FontWeight::medium:
        return QStringLiteral("Medium");
    case FontWeight::semibold:
        return QStringLiteral("SemiBold");
    case FontWeight::bold:
        return QStringLiteral("Bold");
    case FontWeight::heavy:
        return QStringLiteral("ExtraBold");
    case FontWeight::black:
        return QStringLiteral("Black");
    }
    return QStringLiteral("Regular");
}

QFont makeFont(const Font& f, double scale, Script script)
{
    QFont font;
    const bool latin = script == Script::latin;
    if (!f.family.empty()) {
        font.setFamilies({QString::fromStdString(f.family), QStringLiteral("Noto Serif CJK SC"),
                          QStringLiteral("Noto Sans CJK SC")});
    } else {
        switch (f.design) {
        case FontDesign::serif:
            if (latin)
                font.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("DejaVu Serif")});
            else
                font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Serif")});
            break;
        case FontDesign::monospaced:
            font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
            break;
        // No rounded face ships with the system: the sans face stands in.
        case FontDesign::rounded:
        case FontDesign::standard:
            if (latin)
                font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("DejaVu Sans")});
            else
                font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
            break;
        }
    }
    font.setPointSizeF(std::max(0.5, f.size * scale));
    font.setWeight(qtWeight(f.weight));
    // The families name their faces by style; asking by style picks the face itself instead of a
    // synthesised weight of the nearest one.
    if (f.family.empty() && (f.design == FontDesign::standard || f.design == FontDesign::rounded ||
                             f.design == FontDesign::serif))
        font.setStyleName(latin ? latinStyle(f.weight) : cjkStyle(f.weight, f.design == FontDesign::serif));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

Script scriptOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Ideographs, kana, hangul, CJK symbols and punctuation, full-width forms.
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
            (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
            return Script::cjk;
    }
    return Script::latin;
}

std::string resolvedFace(const Font& f, Script script)
{
    ensureGuiApplication();
    const QFontInfo info(makeFont(f, 1, script));
    return (info.family() + QLatin1Char(' ') + info.styleName()).toStdString();
}

void QtTextLayout::draw(QPainter& painter, Point origin) const
{
    if (layout)
        layout->draw(&painter, QPointF(origin.x, origin.y));
}

Rect QtTextLayout::caretRect(std::size_t offset) const
{
    if (!layout || layout->lineCount() == 0 || truncated)
        return TextLayout::caretRect(offset);
    offset = std::min(offset, utf8.size());
    const int index = int(QString::fromUtf8(utf8.data(), qsizetype(offset)).size());
    QTextLine line = layout->lineForTextPosition(index);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    return {line.cursorToX(index), line.y(), 1, line.height()};
}

std::size_t QtTextLayout::offsetAt(Point p) const
{
    if (!layout || layout->lineCount() == 0 || truncated)
        return utf8.size();
    QTextLine line = layout->lineAt(0);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine l = layout->lineAt(i);
        if (p.y >= l.y())
            line = l;
    }
    const int index = line.xToCursor(p.x);
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return std::size_t(text.left(index).toUtf8().size());
}

namespace {

struct Lines {
    std::unique_ptr<QTextLayout> layout;
    int count = 0;    // lines laid out in all
    int kept = 0;     // lines that fit the limits
    double width = 0; // widest kept line
    bool tooWide = false;
};

Lines run(const QString& text, const QFont& font, const TextStyle& style, std::optional<double> maxWidth,
          std::optional<double> maxHeight)
{
    Lines out;
    out.layout = std::make_unique<QTextLayout>(text, font, layoutDevice());
    // Keep the shaped glyphs: without this Qt drops them at endLayout and
    // shapes the text again every time it is drawn.
    out.layout->setCacheEnabled(true);
    if (style.font.monospacedDigits) {
        // Every digit takes the advance of the widest one, so changing numbers do
        // not shift (the text engine of this Qt has no font-feature switch).
        const QFontMetricsF fm(font, layoutDevice());
        double widest = 0;
        double advance[10];
        for (int d = 0; d < 10; ++d) {
            advance[d] = fm.horizontalAdvance(QChar(u'0' + d));
            widest = std::max(widest, advance[d]);
        }
        QList<QTextLayout::FormatRange> ranges;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                continue;
            QTextLayout::FormatRange r;
            r.start = int(i);
            r.length = 1;
            r.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            r.format.setFontLetterSpacing(style.tracking + widest - advance[c.unicode() - u'0']);
            ranges.push_back(r);
        }
        out.layout->setFormats(ranges);
    }
    QTextOption opt;
    opt.setWrapMode(maxWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    out.layout->setTextOption(opt);
    out.layout->beginLayout();
    double y = 0;
    const int limit = style.lineLimit ? std::max(1, *style.lineLimit) : 1 << 20;
    for (;;) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth ? std::max(1.0, *maxWidth) : 1e7);
        line.setPosition(QPointF(0, y));
        const double bottom = y + line.height();
        ++out.count;
        const bool fitsHeight = !maxHeight || bottom <= *maxHeight + 0.5 || out.kept == 0;
        if (out.kept < limit && fitsHeight) {
            ++out.kept;
            out.width = std::max(out.width, double(line.naturalTextWidth()));
        }
        y = bottom + style.lineSpacing;
    }
    out.layout->endLayout();
    out.tooWide = maxWidth && out.width > *maxWidth + 0.01;
    return out;
}

// A letter or digit of an alphabetic script: a line may not break between two of them unless the
// word had no other place to break.
bool isWordLetter(QChar c)
{
    return c.isLetterOrNumber() && c.unicode() < 0x2E80 && !c.isSurrogate();
}

// How wide `text` is on one line, measured as the layout measures its lines (design metrics). Qt's own
// eliding measures with the font's hinted advances, a little wider at small sizes: a run it cut to fit a
// width could then be cut a word shorter when laid out again at the width the cut run reported.
double lineWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font, layoutDevice());
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e7);
    layout.endLayout();
    return line.isValid() ? double(line.naturalTextWidth()) : 0;
}

// The longest start of `text` that fits `maxWidth` with an ellipsis after it, cut between two graphemes and
// with no space before the ellipsis; `text` itself when it fits whole.
QString elidedToFit(const QString& text, const QFont& font, double maxWidth)
{
    if (lineWidth(text, font) <= maxWidth)
        return text;
    const QString ellipsis(QChar(0x2026));
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        ends.push_back(at);
    const auto cutAt = [&](std::size_t i) {
        QString head = text.left(ends[i]);
        while (!head.isEmpty() && head.back().isSpace())
            head.chop(1);
        return head + ellipsis;
    };
    // Widths grow with the start kept: the last end whose cut still fits.
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (lineWidth(cutAt(middle), font) <= maxWidth)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? ellipsis : cutAt(low - 1);
}

// An ellipsis cut into a Latin word ("and send t…") moves back to the end of the word before, while that
// keeps most of the line: a word cut short reads as another word, a whole word and "…" as the rest left out.
QString atWordEnd(const QString& whole, const QString& elided)
{
    const QChar ellipsis(0x2026);
    if (!elided.endsWith(ellipsis))
        return elided;
    const qsizetype cut = elided.size() - 1;
    if (cut <= 0 || cut >= whole.size() || !isWordLetter(whole[cut - 1]) || !isWordLetter(whole[cut]))
        return elided;
    qsizetype end = cut;
    while (end > 0 && !whole[end - 1].isSpace())
        --end;
    while (end > 0 && whole[end - 1].isSpace())
        --end;
    if (end * 2 < cut)
        return elided;
    return whole.left(end) + ellipsis;
}

// The width a line needs: its letters' advances and the overhang of a last letter drawn past its advance
// ("of"), which the line breaking counts too. A block reported without it and laid out again at its own
// width would break a line a word sooner, and so cut a word more from a run it ends with an ellipsis.
double neededWidth(const QTextLine& line, const QString& text, const QFontMetricsF& fm)
{
    qsizetype end = line.textStart() + line.textLength();
    while (end > line.textStart() && text[end - 1].isSpace())
        --end;
    const double natural = line.naturalTextWidth();
    if (end == line.textStart() || text[end - 1].isSurrogate())
        return natural;
    return natural + std::max(0.0, -double(fm.rightBearing(text[end - 1])));
}

// Whether any of the first `kept` lines starts inside a word the line before it began.
bool breaksInsideWord(const QTextLayout& layout, int kept)
{
    const QString text = layout.text();
    for (int i = 1; i < std::min(kept, layout.lineCount()); ++i) {
        const int start = layout.lineAt(i).textStart();
        if (start > 0 && start < text.size() && isWordLetter(text[start - 1]) && isWordLetter(text[start]))
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<const TextLayout> QtTextEngine::layout(const std::string& utf8, const TextStyle& style,
                                                       std::optional<double> maxWidth,
                                                       std::optional<double> maxHeight)
{
    if (auto known = cache_.find(utf8, style, maxWidth, maxHeight))
        return known;
    auto shaped = shape(utf8, style, maxWidth, maxHeight);
    cache_.insert(utf8, style, maxWidth, maxHeight, shaped);
    return shaped;
}

std::shared_ptr<const TextLayout> QtTextEngine::shape(const std::string& utf8, const TextStyle& style,
                                                      std::optional<double> maxWidth,
                                                      std::optional<double> maxHeight)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Latin text takes a Latin face first: the CJK faces draw quotes and apostrophes full-width
    // ("TODAY’ S"). Text with Chinese in it keeps the CJK face, whose punctuation belongs with it.
    const Script script = scriptOf(text);
    auto fontFor = [&](double scale) {
        QFont f = makeFont(style.font, scale, script);
        if (style.tracking != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale);
        f.setUnderline(style.underline);
        return f;
    };
    // Shrink towards the minimum scale factor until every line fits.
    double scale = 1;
    QFont font = fontFor(1);
    Lines lines = run(text, font, style, maxWidth, maxHeight);
    if (style.minimumScaleFactor < 1 && (lines.kept < lines.count || lines.tooWide)) {
        for (double s = 0.98; s >= style.minimumScaleFactor - 1e-9; s -= 0.02) {
            QFont f = fontFor(s);
            Lines l = run(text, f, style, maxWidth, maxHeight);
            scale = s;
            font = f;
            lines = std::move(l);
            if (lines.kept == lines.count && !lines.tooWide)
                break;
        }
    }
    auto result = std::make_shared<QtTextLayout>();
    result->contentDigest = shapingDigest(utf8, style, maxWidth, maxHeight);
    result->appliedScale = scale;
    if (lines.kept < lines.count || lines.tooWide) {
        // Cut the last kept line with an ellipsis, then lay out what remains.
        result->truncated = true;
        const QTextLine last = lines.layout->lineAt(lines.kept - 1);
        const QString head = text.left(last.textStart());
        QString rest = text.mid(last.textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString elided = atWordEnd(rest, elidedToFit(rest, font, maxWidth ? *maxWidth : 1e7));
        result->shownText = (head + elided).toStdString();
        TextStyle once = style;
        once.lineLimit = lines.kept;
        lines = run(head + elided, font, once, maxWidth, std::nullopt);
    }
    const int n = std::max(1, lines.kept);
    const QFontMetricsF fm(font, layoutDevice());
    double height = 0;
    double widest = 0;
    for (int i = 0; i < std::min(n, lines.layout->lineCount()); ++i) {
        const QTextLine l = lines.layout->lineAt(i);
        height = l.y() + l.height();
        widest = std::max(widest, neededWidth(l, lines.layout->text(), fm));
    }
    if (lines.layout->lineCount() == 0)
        height = fm.height();
    if (style.minimumLines > n && lines.layout->lineCount() > 0) {
        const double lh = lines.layout->lineAt(0).height();
        height = std::max(height, style.minimumLines * lh + (style.minimumLines - 1) * style.lineSpacing);
    }
    double width = std::ceil(widest - 0.01);
    if (maxWidth)
        width = std::min(width, std::ceil(*maxWidth));
    // Multiline alignment inside the block.
    for (int i = 0; i < lines.layout->lineCount(); ++i) {
        QTextLine l = lines.layout->lineAt(i);
        const double free = width - l.naturalTextWidth();
        double x = 0;
        if (style.alignment == TextAlignment::center)
            x = free / 2;
        else if (style.alignment == TextAlignment::trailing)
            x = free;
        l.setPosition(QPointF(x, l.y()));
    }
    if (lines.layout->lineCount() > 0) {
        const QTextLine first = lines.layout->lineAt(0);
        const QTextLine lastKept = lines.layout->lineAt(std::min(n, lines.layout->lineCount()) - 1);
        result->firstBaseline = first.y() + first.ascent();
        result->lastBaseline = lastKept.y() + lastKept.ascent();
        result->lastLineWidth = lastKept.naturalTextWidth() + lastKept.x();
    }
    result->lineCount = n;
    result->brokeInsideWord = breaksInsideWord(*lines.layout, n);
    result->size = {utf8.empty() ? 0.0 : width, std::ceil(height - 0.01)};
    result->layout = std::move(lines.layout);
    result->utf8 = utf8;
    return result;
}

} // namespace kit::qt
