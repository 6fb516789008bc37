#pragma once
// A combo box that assistive technology announces by its accessible name (the
// label of its row, set by the view and set again on a language change), with
// the entry shown as its value. Qt's own combo box on Linux answers the entry
// for the name too, so a picker labelled "Sprache" would be read as
// "Deutsch". Without an accessible name the entry is the name, as before.
// GUI thread only.

#include <QComboBox>

class Picker : public QComboBox {
    Q_OBJECT
public:
    explicit Picker(QWidget* parent = nullptr);
};
