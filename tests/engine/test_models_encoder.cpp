// Core ML encoder archives made at test time with libzip, served over HTTP on
// 127.0.0.1 and unpacked by /usr/bin/unzip through the store.

#include "test_models_fixture.h"

#include "testarchives.h"

namespace {

using Member = ZipMember;

const QString kBase = QStringLiteral("base-q5_1");
const QString kPackage = QStringLiteral("ggml-base-encoder.mlmodelc");

QByteArray packageMember(const char* rest)
{
    return kPackage.toUtf8() + '/' + rest;
}

QList<Member> goodPackage()
{
    return {
        {packageMember(""), {}, Member::Folder},
        {packageMember("model.mil"), "program(1.0)\n"},
        {packageMember("weights/"), {}, Member::Folder},
        {packageMember("weights/weight.bin"), QByteArray(64 * 1024, 'A')},
        {packageMember("metadata.json"), "[{\"shortDescription\":\"encoder\"}]"},
    };
}

class EncoderTest : public ModelsFixture {
protected:
    static WhisperModel base() { return model("base-q5_1"); }
    void serveArchive(const FakeHttpResponse& response)
    {
        server_.route(repoPath(base().coreMLName + QStringLiteral(".zip")), response);
    }
};

} // namespace

TEST_F(EncoderTest, ArchiveInstallsInPlaceOfTheOldPackageAndDeletes)
{
    const QByteArray archive = makeZip(goodPackage());
    ASSERT_FALSE(archive.isEmpty());
    serveArchive(FakeHttpResponse::ok(archive, "application/zip").inPieces(archive.size() / 4 + 1, 10));
    writeFile(modelsDir() + u'/' + kPackage + QStringLiteral("/stale.bin"), 5); // an older package
    ModelStore& store = makeStore();
    ASSERT_EQ(ids(store.coreMLInstalled()), ids({kBase}));

    store.downloadCoreML(base());
    EXPECT_EQ(store.coreMLDownloading().value(kBase, -1), 0.0);
    store.downloadCoreML(base()); // already running: nothing
    ASSERT_TRUE(waitUntilIdle(store));

    EXPECT_EQ(server_.requestCount(repoPath(base().coreMLName + QStringLiteral(".zip"))), 1);
    EXPECT_EQ(ids(store.coreMLInstalled()), ids({kBase}));
    EXPECT_TRUE(store.installed().isEmpty());
    EXPECT_EQ(text(tree(modelsDir())),
              text({
                  kPackage + u'/',
                  kPackage + QStringLiteral("/metadata.json 32"),
                  kPackage + QStringLiteral("/model.mil 13"),
                  kPackage + QStringLiteral("/weights/"),
                  kPackage + QStringLiteral("/weights/weight.bin 65536"),
              }));
    EXPECT_EQ(readHead(modelsDir() + u'/' + kPackage + QStringLiteral("/model.mil"), 100), "program(1.0)\n");
    EXPECT_EQ(text(tree(path(QStringLiteral("tmp")))), "");

    store.deleteCoreML(base());
    EXPECT_TRUE(store.coreMLInstalled().isEmpty());
    EXPECT_EQ(text(tree(modelsDir())), "");
}

// Every refused archive leaves the whole test root as it was, including the
// package installed before and a folder next to the models folder.
TEST_F(EncoderTest, UnsafeOrBrokenArchivesAreRefusedAndChangeNothing)
{
    const QByteArray outside = QFile::encodeName(path(QStringLiteral("outside")));
    QByteArray damaged = makeZip(goodPackage());
    const qsizetype data = damaged.indexOf(QByteArray(64, 'A'));
    ASSERT_GE(data, 0);
    damaged[data + 10] = 'B'; // the CRC no longer matches: unzip exits non-zero

    struct Case {
        const char* name;
        FakeHttpResponse response;
    };
    const auto zipOf = [](const QList<Member>& members) {
        const QByteArray archive = makeZip(members);
        EXPECT_FALSE(archive.isEmpty());
        return FakeHttpResponse::ok(archive, "application/zip");
    };
    const Case cases[] = {
        {"parent folder member", zipOf(goodPackage() << Member{"../evil.txt", "x"})},
        {"parent folder inside the package",
         zipOf(goodPackage() << Member{packageMember("../../outside/evil.txt"), "x"})},
        {"absolute member", zipOf(goodPackage() << Member{outside + "/absolute.txt", "x"})},
        {"link to the outside",
         zipOf(goodPackage() << Member{packageMember("escape"), outside, Member::Link}
                             << Member{packageMember("escape/evil.txt"), "x"})},
        {"relative link", zipOf(goodPackage() << Member{packageMember("up"), "../..", Member::Link})},
        {"member beside the package", zipOf(goodPackage() << Member{"ggml-small-encoder.mlmodelc/x", "x"})},
        {"backslash path", zipOf(goodPackage() << Member{packageMember("..\\..\\evil.txt"), "x"})},
        {"only another package", zipOf({{"ggml-small-encoder.mlmodelc/model.mil", "x"}})},
        {"damaged member data", FakeHttpResponse::ok(damaged, "application/zip")},
        {"not an archive", FakeHttpResponse::ok("<html>Moved</html>", "text/html")},
        {"empty reply", FakeHttpResponse::ok({})},
        {"good archive with status 404", FakeHttpResponse::withStatus(404, makeZip(goodPackage()))},
        {"archive cut off", FakeHttpResponse::ok(makeZip(goodPackage())).cutAfter(3000, FakeHttpResponse::Cut::Reset)},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(modelsDir()).removeRecursively();
        QDir(path(QStringLiteral("outside"))).removeRecursively();
        writeFile(modelsDir() + u'/' + kPackage + QStringLiteral("/coremldata.bin"), 7, "working");
        writeFile(path(QStringLiteral("outside/keep.txt")), 4, "keep");
        ModelStore& store = makeStore();
        const QStringList before = tree(root_.path());

        serveArchive(c.response);
        store.downloadCoreML(base());
        ASSERT_TRUE(waitUntilIdle(store));
        EXPECT_EQ(ids(store.coreMLInstalled()), ids({kBase}));
        EXPECT_EQ(text(tree(root_.path())), text(before));
        EXPECT_EQ(readHead(modelsDir() + u'/' + kPackage + QStringLiteral("/coremldata.bin"), 7), "working");
    }
}
