/*
 * Turns a view's profile into loaded fonts, three text styles and two ready-made empty cells, then
 * builds table cells from optional text. init() has to run before text is built: textBuild and
 * textLargeBuild read their styles through Late fields, which throw until set. Both hand over to
 * textBuildFromStyle, where the profile gives the wrapping and line-limit rules and the caller's
 * CellText gives the rest.
 */
#include "print/forms/pdf_view.h"

#include "utils/assets/asset_store.h"

namespace vm {

using namespace pdf;

const PdfViewProfile PdfViewProfile::base{};
// The values are positional and follow the field order of PdfViewProfile: three sizes, then
// textStylesBold, loadBold, wrap and exactLineLimit.
const PdfViewProfile PdfViewProfile::sp8{8, 8, 14, true, true, Wrap::on, true};
const PdfViewProfile PdfViewProfile::sp8Inmove{6, 8, 10, false, true, Wrap::aboveOneLine, true};
const PdfViewProfile PdfViewProfile::sp9{6, 8, 10, false, false, Wrap::on, true};
const PdfViewProfile PdfViewProfile::sp31{7, 8, 10, true, true, Wrap::on, true};

PdfView::PdfView(std::shared_ptr<const AssetStore> assets, PdfViewProfile profile)
    : m_assets(std::move(assets)), m_profile(profile)
{
}

PdfView::~PdfView() = default;

void PdfView::init()
{
    std::vector<FontFace> faces{FontFace::regular, FontFace::italic};
    if (m_profile.loadBold)
        faces.push_back(FontFace::bold);
    m_fonts.set(PdfFonts::load(*m_assets, faces));
    // hasBold needs the bold file to be loaded, so under sp9, which skips it, even the very large
    // style goes without.
    const auto style = [&](double size, bool bold) {
        return TextStyle{.fonts = fonts(), .size = size, .hasBold = bold && m_profile.loadBold, .hasItalic = true};
    };
    m_textStyle.set(style(m_profile.textSize, m_profile.textStylesBold));
    // The empty cells come after the style they use, since textBuild would throw on an unset one.
    m_emptyText.set(textBuild(std::nullopt));
    m_textLargeStyle.set(style(m_profile.largeSize, m_profile.textStylesBold));
    m_textVeryLargeStyle.set(style(m_profile.veryLargeSize, true));
    m_emptyLargeText.set(textLargeBuild(std::nullopt));
}

NodePtr PdfView::textBuild(const std::optional<QString> &text, CellText options) const
{
    return textBuildFromStyle(text, textStyle(), options);
}

NodePtr PdfView::textLargeBuild(const std::optional<QString> &text, CellText options) const
{
    return textBuildFromStyle(text, textLargeStyle(), options);
}

NodePtr PdfView::textBuildFromStyle(const std::optional<QString> &text, const TextStyle &style, CellText o) const
{
    TextStyle s = style;
    if (o.italic)
        s = s.withItalic();
    if (o.bold)
        s = s.withBold();
    const bool oneLine = !o.height || *o.height == 1;

    // With exactLineLimit a height of 0 is passed on as a limit of 0; the other profiles drop it
    // and leave the text unlimited.
    std::optional<int> lineLimit;
    if (m_profile.exactLineLimit)
        lineLimit = o.height;
    else if (o.height && *o.height >= 1)
        lineLimit = o.height;
    bool wrap = false;
    switch (m_profile.wrap) {
    case PdfViewProfile::Wrap::off:
        wrap = false;
        break;
    case PdfViewProfile::Wrap::on:
        wrap = true;
        break;
    case PdfViewProfile::Wrap::aboveOneLine:
        wrap = o.height.value_or(1) > 1;
        break;
    }
    wrap = o.softWrap.value_or(wrap);

    // The placeholder: a line of the style that is never drawn.
    const NodePtr dot = pdf::text({.text = QStringLiteral("."), .style = s, .maxLines = o.height, .visible = false});

    // An empty string keeps the placeholder but still goes through the spacer and box steps of a
    // text; only an absent text takes the bare padding branch.
    NodePtr content = dot;
    if (text && !text->isEmpty()) {
        content = pdf::text({.text = *text,
                             .style = s,
                             .align = o.textAlign.value_or(HAlign::center),
                             .softWrap = wrap,
                             .maxLines = lineLimit,
                             .visible = o.visible});
    }
    if (text && o.height && *o.height >= 2) {
        // A spacer as tall as `height` lines plus a cell's vertical padding
        // makes the row that tall; the content is centred in it.
        const double spacer = *o.height * s.lineHeight() + cellPadding.vertical();
        content = row({.children = {sized(0, spacer), expanded(1, content)}});
    }

    NodePtr cell = content;
    // The spacer already holds the vertical padding, so cells taller than one line are padded only
    // left and right.
    if (o.padding) {
        if (text)
            cell = pdf::box({.child = content,
                             .padding = oneLine ? cellPadding : Insets{cellPadding.left, 0, cellPadding.right, 0},
                             .paddingYields = true});
        else if (oneLine)
            cell = padded(Insets{0, cellPadding.top, 0, cellPadding.bottom}, dot);
        else
            cell = dot;
    }
    return o.flex ? expanded(*o.flex, cell) : cell;
}

} // namespace vm
