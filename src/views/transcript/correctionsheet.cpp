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
    , m_searchBase(searchBase)
    , m_title(new QLabel(this))
    , m_fromLabel(new QLabel(this))
    , m_fromField(new QLineEdit(this))
    , m_toLabel(new QLabel(this))
    , m_toField(new QLineEdit(this))
    , m_caseSensitive(new QCheckBox(this))
    , m_wholeWord(new QCheckBox(this))
    , m_matchIcon(new QLabel(this))
    , m_matchText(new QLabel(this))
    , m_previewBox(new TintedPanel(kPreviewRadius, this))
    , m_previewScroll(new QScrollArea(m_previewBox))
    , m_previewLines(nullptr)
    , m_cancel(new QPushButton(this))
    , m_save(new QPushButton(this))
{
    setModal(true);
    setFixedSize(kSheetWidth, kSheetHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kRowSpacing);

    m_title->setFont(Style::font(Style::TextRole::Title2, true));
    column->addWidget(m_title);

    for (auto [label, field] : {std::pair{m_fromLabel, m_fromField}, std::pair{m_toLabel, m_toField}}) {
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
    m_fromField->setText(from);
    m_toField->setText(from);

    auto* options = new QHBoxLayout;
    options->setSpacing(18);
    options->addWidget(m_caseSensitive);
    options->addWidget(m_wholeWord);
    options->addStretch(1);
    column->addLayout(options);

    auto* matchRow = new QHBoxLayout;
    matchRow->setSpacing(6);
    m_matchText->setFont(Style::font(Style::TextRole::Callout));
    m_matchText->setTextFormat(Qt::PlainText);
    matchRow->addWidget(m_matchIcon, 0, Qt::AlignVCenter);
    matchRow->addWidget(m_matchText, 1, Qt::AlignVCenter);
    column->addLayout(matchRow);

    auto* panelLayout = new QVBoxLayout(m_previewBox);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setFrameShape(QFrame::NoFrame);
    m_previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_previewScroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    m_previewLines = new QVBoxLayout(inner);
    m_previewLines->setContentsMargins(kPreviewPadding, kPreviewPadding, kPreviewPadding, kPreviewPadding);
    m_previewLines->setSpacing(4);
    m_previewScroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget() turned it on; the panel shows through
    panelLayout->addWidget(m_previewScroll);
    column->addWidget(m_previewBox);

    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_fromField, &QLineEdit::textChanged, this, &CorrectionSheet::refresh);
    connect(m_toField, &QLineEdit::textChanged, this, &CorrectionSheet::refresh);
    connect(m_caseSensitive, &QCheckBox::toggled, this, &CorrectionSheet::refresh);
    connect(m_wholeWord, &QCheckBox::toggled, this, &CorrectionSheet::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CorrectionSheet::save);

    retranslate();
    m_fromField->setFocus();
}

Correction CorrectionSheet::draft() const
{
    Correction rule;
    rule.from = m_fromField->text();
    rule.to = m_toField->text();
    rule.caseSensitive = m_caseSensitive->isChecked();
    rule.wholeWord = m_wholeWord->isChecked();
    return rule;
}

QList<TextSpan> CorrectionSheet::ranges() const
{
    return CorrectionPreviews::ranges(m_searchBase, m_fromField->text(), m_caseSensitive->isChecked(),
                                      m_wholeWord->isChecked());
}

QStringList CorrectionSheet::previews() const
{
    return CorrectionPreviews::previews(m_searchBase, ranges());
}

QString CorrectionSheet::matchCountText() const
{
    return CorrectionPreviews::matchCountText(ranges().size());
}

void CorrectionSheet::refresh()
{
    const QList<TextSpan> found = ranges();
    const QStringList lines = CorrectionPreviews::previews(m_searchBase, found);

    const QColor colour = Style::colour(found.isEmpty() ? Style::Tone::Orange : Style::Tone::Secondary, palette());
    QPalette textPalette = m_matchText->palette();
    textPalette.setColor(QPalette::WindowText, colour);
    m_matchText->setPalette(textPalette);
    m_matchText->setText(CorrectionPreviews::matchCountText(found.size()));
    m_matchIcon->setPixmap(Symbols::pixmap(Symbol::TextMagnifyingglass, QSize(15, 15), colour, devicePixelRatioF()));

    while (QLayoutItem* item = m_previewLines->takeAt(0)) {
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
        m_previewLines->addWidget(label);
        height += label->sizeHint().height();
    }
    if (!lines.isEmpty())
        height += int(lines.size() - 1) * m_previewLines->spacing();
    m_previewLines->addStretch(1);
    m_previewBox->setVisible(!lines.isEmpty());
    m_previewBox->setFixedHeight(std::min(kPreviewMaxHeight, height));

    m_save->setEnabled(CorrectionPreviews::canSave(m_fromField->text(), m_toField->text(), found.size()));
}

void CorrectionSheet::save()
{
    if (!m_save->isEnabled())
        return;
    emit saveRequested(draft());
    accept();
}

void CorrectionSheet::retranslate()
{
    setWindowTitle(loc::tr("Korrektur"));
    setAccessibleName(loc::tr("Korrektur"));
    m_title->setText(loc::tr("Korrektur"));
    m_fromLabel->setText(loc::tr("Suchen"));
    m_fromField->setAccessibleName(loc::tr("Suchen"));
    m_toLabel->setText(loc::tr("Ersetzen durch"));
    m_toField->setAccessibleName(loc::tr("Ersetzen durch"));
    m_caseSensitive->setText(loc::tr("Groß-/Kleinschreibung"));
    m_caseSensitive->setAccessibleName(loc::tr("Groß-/Kleinschreibung"));
    m_wholeWord->setText(loc::tr("Nur ganze Wörter"));
    m_wholeWord->setAccessibleName(loc::tr("Nur ganze Wörter"));
    m_previewBox->setAccessibleName(loc::tr("Fundstellen"));
    m_matchIcon->setAccessibleName(loc::tr("Fundstellen"));
    m_cancel->setText(loc::tr("Abbrechen"));
    m_cancel->setAccessibleName(loc::tr("Abbrechen"));
    m_save->setText(loc::tr("Ersetzen"));
    m_save->setAccessibleName(loc::tr("Ersetzen"));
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
