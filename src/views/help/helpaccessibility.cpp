#include "helpaccessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace {

// The dynamic property that holds the role given here.
constexpr const char* kRoleProperty = "parlentaAccessibleRole";

std::optional<QAccessible::Role> roleOf(const QWidget* widget)
{
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return std::nullopt;
    return QAccessible::Role(role.toInt());
}

// A heading is named by the label's text (a label's own name is its buddy's).
class HeadingInterface : public QAccessibleWidget {
public:
    explicit HeadingInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Asked for each class of an object, most derived first, after Qt's own
// factory (which knows only Qt's classes); answers for headings and for the
// windows marked here. A window's name is its title (QAccessibleWidget).
QAccessibleInterface* ownInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(HelpHeading::staticMetaObject.className()))
        return new HeadingInterface(static_cast<QLabel*>(object));
    auto* widget = static_cast<QWidget*>(object);
    if (const std::optional<QAccessible::Role> role = roleOf(widget))
        return new QAccessibleWidget(widget, *role);
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&ownInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

HelpHeading::HelpHeading(QWidget* parent)
    : QLabel(parent)
{
    installFactory();
}

namespace HelpAccessibility {

void makeWindow(QWidget* window, QAccessible::Role role)
{
    installFactory();
    window->setWindowFlag(Qt::Window);
    window->setProperty(kRoleProperty, int(role));
    auto* close = new QAction(window);
    close->setObjectName(QStringLiteral("closeWindowAction"));
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(key))
            keys.append(key);
    }
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    if (!keys.contains(ctrlW))
        keys.append(ctrlW);
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace HelpAccessibility
