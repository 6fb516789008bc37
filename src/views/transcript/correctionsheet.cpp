#include "correctionsheet.h"

#include "elidinglabel.h"
#include "graphemes.h"
#include "localized.h"
#include "style.h"
#include "symbols.h"
#include "tintedpanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace CorrectionPreviews {

QList<TextSpan> ranges(const QString& searchBase, const QString& from, bool caseSensitive, bool wholeWord)
{
    if (from.isEmpty())
        return {};
    return Corrections::matchRanges(from, caseSensitive, wholeWord, searchBase);
}

QStringList previews(const QString& searchBase, const QList<TextSpan>& ranges)
{
    QStringList lines;
    if (ranges.isEmpty())
        return lines;
    const QList<qsizetype> bounds = Graphemes::boundaries(searchBase);
    const qsizetype lastBound = bounds.size() - 1;
    const qsizetype count = std::min<qsizetype>(ranges.size(), kMaxPreviews);
    for (qsizetype i = 0; i < count; ++i) {
        const TextSpan& range = ranges.at(i);
        const qsizetype startIndex = std::lower_bound(bounds.begin(), bounds.end(), range.begin) - bounds.begin();
        const qsizetype endIndex = std::lower_bound(bounds.begin(), bounds.end(), range.end) - bounds.begin();
        const qsizetype before = bounds.at(std::max<qsizetype>(0, startIndex - kContextCharacters));
        const qsizetype after = bounds.at(std::min(lastBound, endIndex + kContextCharacters));
        lines.append(u'\u2026' + searchBase.mid(before, range.begin - before) + u'\u27E6'
                     + searchBase.mid(range.begin, range.length()) + u'\u27E7'
                     + searchBase.mid(range.end, std::max<qsizetype>(0, after - range.end)) + u'\u2026');
    }
    return lines;
}

QString matchCountText(qsizetype count)
{
    return loc::format("%lld Stelle(n) werden ersetzt", {qint64(count)});
}

bool canSave(const QString& from, const QString& to, qsizetype matchCount)
{
    return !from.isEmpty() && matchCount > 0 && to != from;
}

} // namespace CorrectionPreviews

namespace {

constexpr int kSheetWidth = 470;
constexpr int kSheetHeight = 430;
constexpr int kMargin = 22;
constexpr int kRowSpacing = 14;
constexpr int kPreviewMaxHeight = 96;
constexpr int kPreviewPadding = 8;
constexpr double kPreviewRadius = 8;

} // namespace

CorrectionSheet::CorrectionSheet(const QString& searchBase, const QString& from, QWidget* parent)
    : QDialog(parent)
    , searchBase_(searchBase)
    , title_(new QLabel(this))
    , fromLabel_(new QLabel(this))
    , fromField_(new QLineEdit(this))
    , toLabel_(new QLabel(this))
    , toField_(new QLineEdit(this))
    , caseSensitive_(new QCheckBox(this))
    , wholeWord_(new QCheckBox(this))
    , matchIcon_(new QLabel(this))
    , matchText_(new QLabel(this))
    , previewBox_(new TintedPanel(kPreviewRadius, this))
    , previewScroll_(new QScrollArea(previewBox_))
    , previewLines_(nullptr)
    , cancel_(new QPushButton(this))
    , save_(new QPushButton(this))
{
    setModal(true);
    setFixedSize(kSheetWidth, kSheetHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kRowSpacing);

    title_->setFont(Style::font(Style::TextRole::Title2, true));
    column->addWidget(title_);

    for (auto [label, field] : {std::pair{fromLabel_, fromField_}, std::pair{toLabel_, toField_}}) {
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        label->setFont(Style::font(Style::TextRole::Headline));
        label->setBuddy(field);
        field->setClearButtonEnabled(false);
        group->addWidget(label);
        group->addWidget(field);
        column->addLayout(group);
    }
    // The fields take outside text as it is.
    fromField_->setText(from);
    toField_->setText(from);

    auto* options = new QHBoxLayout;
    options->setSpacing(18);
    options->addWidget(caseSensitive_);
    options->addWidget(wholeWord_);
    options->addStretch(1);
    column->addLayout(options);

    auto* matchRow = new QHBoxLayout;
    matchRow->setSpacing(6);
    matchText_->setFont(Style::font(Style::TextRole::Callout));
    matchText_->setTextFormat(Qt::PlainText);
    matchRow->addWidget(matchIcon_, 0, Qt::AlignVCenter);
    matchRow->addWidget(matchText_, 1, Qt::AlignVCenter);
    column->addLayout(matchRow);

    auto* panelLayout = new QVBoxLayout(previewBox_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    previewScroll_->setWidgetResizable(true);
    previewScroll_->setFrameShape(QFrame::NoFrame);
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewScroll_->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    previewLines_ = new QVBoxLayout(inner);
    previewLines_->setContentsMargins(kPreviewPadding, kPreviewPadding, kPreviewPadding, kPreviewPadding);
    previewLines_->setSpacing(4);
    previewScroll_->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget() turned it on; the panel shows through
    panelLayout->addWidget(previewScroll_);
    column->addWidget(previewBox_);

    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_->setAutoDefault(false);
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(fromField_, &QLineEdit::textChanged, this, &CorrectionSheet::refresh);
    connect(toField_, &QLineEdit::textChanged, this, &CorrectionSheet::refresh);
    connect(caseSensitive_, &QCheckBox::toggled, this, &CorrectionSheet::refresh);
    connect(wholeWord_, &QCheckBox::toggled, this, &CorrectionSheet::refresh);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &CorrectionSheet::save);

    retranslate();
    fromField_->setFocus();
}

Correction CorrectionSheet::draft() const
{
    Correction rule;
    rule.from = fromField_->text();
    rule.to = toField_->text();
    rule.caseSensitive = caseSensitive_->isChecked();
    rule.wholeWord = wholeWord_->isChecked();
    return rule;
}

QList<TextSpan> CorrectionSheet::ranges() const
{
    return CorrectionPreviews::ranges(searchBase_, fromField_->text(), caseSensitive_->isChecked(),
                                      wholeWord_->isChecked());
}

QStringList CorrectionSheet::previews() const
{
    return CorrectionPreviews::previews(searchBase_, ranges());
}

QString CorrectionSheet::matchCountText() const
{
    return CorrectionPreviews::matchCountText(ranges().size());
}

void CorrectionSheet::refresh()
{
    const QList<TextSpan> found = ranges();
    const QStringList lines = CorrectionPreviews::previews(searchBase_, found);

    const QColor colour = Style::colour(found.isEmpty() ? Style::Tone::Orange : Style::Tone::Secondary, palette());
    QPalette textPalette = matchText_->palette();
    textPalette.setColor(QPalette::WindowText, colour);
    matchText_->setPalette(textPalette);
    matchText_->setText(CorrectionPreviews::matchCountText(found.size()));
    matchIcon_->setPixmap(Symbols::pixmap(Symbol::TextMagnifyingglass, QSize(15, 15), colour, devicePixelRatioF()));

    while (QLayoutItem* item = previewLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(Style::font(Style::TextRole::Caption).pointSizeF());
    int height = 2 * kPreviewPadding;
    for (const QString& line : lines) {
        auto* label = new ElidingLabel(Qt::ElideRight);
        label->setFont(mono);
        label->setText(line);
        label->setTone(Style::Tone::Secondary);
        previewLines_->addWidget(label);
        height += label->sizeHint().height();
    }
    if (!lines.isEmpty())
        height += int(lines.size() - 1) * previewLines_->spacing();
    previewLines_->addStretch(1);
    previewBox_->setVisible(!lines.isEmpty());
    previewBox_->setFixedHeight(std::min(kPreviewMaxHeight, height));

    save_->setEnabled(CorrectionPreviews::canSave(fromField_->text(), toField_->text(), found.size()));
}

void CorrectionSheet::save()
{
    if (!save_->isEnabled())
        return;
    emit saveRequested(draft());
    accept();
}

void CorrectionSheet::retranslate()
{
    setWindowTitle(loc::tr("Korrektur"));
    setAccessibleName(loc::tr("Korrektur"));
    title_->setText(loc::tr("Korrektur"));
    fromLabel_->setText(loc::tr("Suchen"));
    fromField_->setAccessibleName(loc::tr("Suchen"));
    toLabel_->setText(loc::tr("Ersetzen durch"));
    toField_->setAccessibleName(loc::tr("Ersetzen durch"));
    caseSensitive_->setText(loc::tr("Groß-/Kleinschreibung"));
    caseSensitive_->setAccessibleName(loc::tr("Groß-/Kleinschreibung"));
    wholeWord_->setText(loc::tr("Nur ganze Wörter"));
    wholeWord_->setAccessibleName(loc::tr("Nur ganze Wörter"));
    previewBox_->setAccessibleName(loc::tr("Fundstellen"));
    matchIcon_->setAccessibleName(loc::tr("Fundstellen"));
    cancel_->setText(loc::tr("Abbrechen"));
    cancel_->setAccessibleName(loc::tr("Abbrechen"));
    save_->setText(loc::tr("Ersetzen"));
    save_->setAccessibleName(loc::tr("Ersetzen"));
    refresh();
}

void CorrectionSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        refresh();
}
