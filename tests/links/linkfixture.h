#pragma once
// The link suites' fixture: a loopback server on a thread of its own (the
// link services block the test's thread while they wait for it), a session
// whose lookup host is that server, and a way to run a step and keep its error.

#include "fakehttpserver.h"
#include "linkconfig.h"
#include "linksession.h"
#include "podcasterror.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <optional>

class LinkTest : public ::testing::Test {
protected:
    LinkTest()
        : server(FakeHttpServer::Threading::OwnThread)
    {
        config.lookupHost = server.url(QString()).toString();
    }

    QUrl url(const char* pathAndQuery) const { return server.url(QString::fromUtf8(pathAndQuery)); }
    QByteArray link(const char* pathAndQuery) const { return url(pathAndQuery).toString().toUtf8(); }

    // The error a step throws, or none when it returns.
    static std::optional<PodcastError> errorOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const PodcastError& error) {
            return error;
        }
        return std::nullopt;
    }

    FakeHttpServer server;
    LinkConfig config;
};
