#pragma once
// A segmented control: a row of exclusive, checkable segments on one rounded
// track, the chosen one raised. Each segment stands for a value; choosing a
// segment reports its value. Used for the result view's choice of text.
// GUI thread.

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        qint64 value = 0;
        QString label;
    };

    explicit SegmentedPicker(QWidget* parent = nullptr);

    // Replaces the segments (texts may change in place, e.g. on a language
    // switch); the segment with `checkedValue` is checked, none when no
    // segment has that value.
    void setSegments(const QList<Segment>& segments, qint64 checkedValue);
    QList<Segment> segments() const { return segments_; }
    QToolButton* segmentButton(qsizetype index) const { return buttons_.value(index); }
    qsizetype count() const { return buttons_.size(); }

    QSize sizeHint() const override;

signals:
    void valueChosen(qint64 value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QButtonGroup* group_;
    QList<Segment> segments_;
    QList<QToolButton*> buttons_;
};
