#pragma once
// The one error of the link import, for every link that is pasted or
// dropped, not only podcast links: classifying the link, every HTTP request
// of the resolution (probe, Apple lookup, feeds, web pages), and the media
// download with its file. Thrown inside the link services and handed to the
// link workflow as a value (failure() is its shape outside them); any thread.

#include "failure.h"

#include <QString>

class PodcastError : public FailureError {
public:
    enum class Kind { Network, InvalidURL, Spotify, AppleNotFound, NoEnclosure, Unsupported, File };

    // Network carries its message as it is shown: "HTTP 404", the network
    // layer's description of a transport failure, or one of our short texts.
    static PodcastError network(const QString& message) { return {Kind::Network, message}; }
    static PodcastError httpStatus(int status); // network("HTTP <status>")
    static PodcastError refusedRedirect(); // network("Weiterleitung abgelehnt"), looked up
    static PodcastError tooLarge(); // network("Datei zu groß"), looked up
    static PodcastError invalidURL() { return {Kind::InvalidURL, {}}; }
    static PodcastError spotify() { return {Kind::Spotify, {}}; }
    static PodcastError appleNotFound() { return {Kind::AppleNotFound, {}}; }
    static PodcastError noEnclosure() { return {Kind::NoEnclosure, {}}; }
    static PodcastError unsupported() { return {Kind::Unsupported, {}}; }
    // A download that could not be stored (a full disk): its text as it is shown.
    static PodcastError file(const QString& text) { return {Kind::File, text}; }

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; } // Network and File

    // The user-facing text in the app language at the time of the call:
    // "Netzwerkfehler: " and the message (not looked up) for Network, the
    // message for File, the case's fixed text for the others.
    QString description() const;
    Failure failure() const override { return Failure::failed(description()); }

    bool operator==(const PodcastError& other) const { return kind_ == other.kind_ && message_ == other.message_; }

private:
    PodcastError(Kind kind, QString message);
    Kind kind_;
    QString message_;
};
