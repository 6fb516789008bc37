#pragma once
// What the user picked but has not started: a file, a new recording or a live
// interview. Plain value.

#include <QString>
#include <QUuid>

struct PendingItem {
    enum class Kind { File, Recording, Interview };

    QUuid id = QUuid::createUuid(); // fresh for every staging
    Kind kind = Kind::File;
    QString url; // file path, for Kind::File
    QString name; // the name to show and store it under, for Kind::File
};
