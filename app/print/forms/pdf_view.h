#pragma once
// The page kit every form view builds on: the fonts, three text styles and
// the builder of a table cell's text (padded, centred unless told otherwise,
// optionally bold, italic, several lines tall or flexible in a row, and an
// invisible placeholder when there is no text, so that an empty cell keeps
// the height of a filled one).
//
// Five forms keep their own sizes and wrapping rules; they are profiles of
// this one builder rather than copies of it.

#include "print/layout/node.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vm {

class AssetStore;

// A field set once, after construction. Reading it before, or setting it a
// second time, is a programming error that names the field.
template <typename T>
class Late final {
public:
    explicit Late(const char *name) : m_name(name) {}
    const T &operator()() const
    {
        if (!m_value)
            throw std::logic_error(std::string("Field '") + m_name + "' has not been initialized.");
        return *m_value;
    }
    void set(T value)
    {
        if (m_value)
            throw std::logic_error(std::string("Field '") + m_name + "' has already been initialized.");
        m_value = std::move(value);
    }

private:
    const char *m_name;
    std::optional<T> m_value;
};

// The named parameters of a cell text.
struct CellText {
    bool bold = false;
    std::optional<double> flex;   // a flexible child of that weight
    bool italic = false;
    std::optional<int> height = 1;   // lines shown and kept; absent: no limit
    bool padding = true;
    std::optional<bool> softWrap;           // absent: the profile's rule
    std::optional<pdf::HAlign> textAlign;   // absent: centred
    bool visible = true;                    // false: takes its room, draws nothing
};

// Sizes, faces and rules of a family of views.
struct PdfViewProfile {
    double textSize = 7;
    double largeSize = 8;
    double veryLargeSize = 10;
    bool textStylesBold = false;   // the normal and large styles carry the bold face
    bool loadBold = true;          // the bold file is loaded at all
    enum class Wrap { off, on, aboveOneLine } wrap = Wrap::off;
    bool exactLineLimit = false;   // line limit is exactly `height`, even below 1

    static const PdfViewProfile base;
    static const PdfViewProfile sp8;
    static const PdfViewProfile sp8Inmove;
    static const PdfViewProfile sp9;
    static const PdfViewProfile sp31;   // SP-31 and SP-31.1
};

class PdfView {
public:
    explicit PdfView(std::shared_ptr<const AssetStore> assets, PdfViewProfile profile = PdfViewProfile::base);
    virtual ~PdfView();
    PdfView(const PdfView &) = delete;
    PdfView &operator=(const PdfView &) = delete;

    // Loads the fonts (regular, italic, then bold unless the profile leaves
    // it out) and builds the styles and empty cells. Runs once per view; a
    // font that cannot be loaded fails it with PrintError.
    void init();

    const pdf::Insets cellPadding{2.5, 0.5, 2.5, 0.5};

    const pdf::TextStyle &textStyle() const { return m_textStyle(); }
    const pdf::TextStyle &textLargeStyle() const { return m_textLargeStyle(); }
    const pdf::TextStyle &textVeryLargeStyle() const { return m_textVeryLargeStyle(); }
    const pdf::NodePtr &emptyText() const { return m_emptyText(); }
    const pdf::NodePtr &emptyLargeText() const { return m_emptyLargeText(); }
    pdf::TableRow emptyTableRow() const { return {{emptyText()}}; }
    pdf::TableRow emptyLargeTableRow() const { return {{emptyLargeText()}}; }
    const std::shared_ptr<const pdf::PdfFonts> &fonts() const { return m_fonts(); }

    // The cell text in the normal or large style; `bold` and `flex` reach
    // the text as given.
    pdf::NodePtr textBuild(const std::optional<QString> &text, CellText options = {}) const;
    pdf::NodePtr textLargeBuild(const std::optional<QString> &text, CellText options = {}) const;
    pdf::NodePtr textBuildFromStyle(const std::optional<QString> &text, const pdf::TextStyle &style,
                                    CellText options = {}) const;

protected:
    const PdfViewProfile &profile() const { return m_profile; }
    const AssetStore &assets() const { return *m_assets; }

private:
    std::shared_ptr<const AssetStore> m_assets;
    PdfViewProfile m_profile;
    Late<std::shared_ptr<const pdf::PdfFonts>> m_fonts{"fonts"};
    Late<pdf::TextStyle> m_textStyle{"textStyle"};
    Late<pdf::TextStyle> m_textLargeStyle{"textLargeStyle"};
    Late<pdf::TextStyle> m_textVeryLargeStyle{"textVeryLargeStyle"};
    Late<pdf::NodePtr> m_emptyText{"emptyText"};
    Late<pdf::NodePtr> m_emptyLargeText{"emptyLargeText"};
};

} // namespace vm
