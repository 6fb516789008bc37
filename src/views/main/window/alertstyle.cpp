#include "alertstyle.h"

#include "style.h"
#include "symbols.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace AlertStyle {

void apply(QMessageBox* box)
{
    const QColor colour = Style::colour(Style::Tone::Orange, box->palette());
    box->setIconPixmap(Symbols::pixmap(Symbol::ExclamationmarkCircle, QSize(44, 44), colour, box->devicePixelRatioF()));
    // A row of fixed width under the text widens the box.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace AlertStyle
