#include "whispermodels.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// The repository base setting in a settings file of this test only.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.isValid());
        settings_ = std::make_unique<QSettings>(config_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }
    void setBase(const QVariant& value)
    {
        if (value.isValid())
            settings_->setValue(WhisperModel::repositoryBaseKey(), value);
        else
            settings_->remove(WhisperModel::repositoryBaseKey());
    }

    QTemporaryDir config_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace

TEST_F(Catalog, FourRowsInOrderFollowingTheNamingRules)
{
    const QList<WhisperModel> rows = WhisperModel::all();
    ASSERT_EQ(rows.size(), 4);
    QStringList ids;
    for (const WhisperModel& row : rows)
        ids << row.id;
    EXPECT_EQ(ids.join(u',').toStdString(), "base-q5_1,small-q5_1,medium-q5_0,large-v3-turbo-q5_0");
    EXPECT_EQ(rows.at(3).name, QStringLiteral("Large v3 Turbo"));
    EXPECT_EQ(rows.at(3).approxSizeMB, 547);
    EXPECT_EQ(rows.at(3).coreMLSizeMB, 1173);
    EXPECT_EQ(rows.at(0).note, QStringLiteral("Schnell, für Deutsch grob."));
#ifdef Q_OS_MACOS
    EXPECT_EQ(rows.at(3).note, QStringLiteral("Beste Qualität, auf Apple Silicon flott."));
#else
    EXPECT_EQ(rows.at(3).note, QStringLiteral("Beste Qualität, braucht einen schnellen Prozessor."));
#endif

    const QString base = WhisperModel::defaultRepositoryBaseURL().toString();
    const QRegularExpression quantisation(QStringLiteral("-q\\d_\\d$"));
    for (const WhisperModel& row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(row.fileName, QStringLiteral("ggml-") + row.id + QStringLiteral(".bin"));
        EXPECT_EQ(row.coreMLName,
                  QStringLiteral("ggml-") + QString(row.id).remove(quantisation) + QStringLiteral("-encoder.mlmodelc"));
        EXPECT_EQ(row.url(WhisperModel::defaultRepositoryBaseURL()).toString(), base + row.fileName);
        EXPECT_EQ(row.coreMLURL(WhisperModel::defaultRepositoryBaseURL()).toString(),
                  base + row.coreMLName + QStringLiteral(".zip"));
        EXPECT_EQ(row.localizedNote(), row.note); // no translator installed: the German key
    }
}

TEST_F(Catalog, AddressesFollowTheRepositoryBaseSetting)
{
    const QString fallback = QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/");
    struct Case {
        QVariant setting;
        QString expectedBase;
    };
    const Case cases[] = {
        {QVariant(), fallback},
        {QStringLiteral("http://127.0.0.1:8123/mirror/whisper/"),
         QStringLiteral("http://127.0.0.1:8123/mirror/whisper/")},
        {QStringLiteral("https://models.example.org/repo"), QStringLiteral("https://models.example.org/repo/")},
        {QStringLiteral("ftp://models.example.org/repo/"), fallback},
        {QStringLiteral("file:///srv/models/"), fallback},
        {QStringLiteral("not an address"), fallback},
        {QStringLiteral("https://models.example.org/repo/?token=1"), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toString().toStdString());
        setBase(c.setting);
        const QUrl repository = WhisperModel::repositoryBaseURL(*settings_);
        EXPECT_EQ(repository.toString(), c.expectedBase);
        const WhisperModel base = WhisperModel::all().first();
        EXPECT_EQ(base.url(repository).toString(), c.expectedBase + QStringLiteral("ggml-base-q5_1.bin"));
        EXPECT_EQ(base.coreMLURL(repository).toString(),
                  c.expectedBase + QStringLiteral("ggml-base-encoder.mlmodelc.zip"));
    }
}

TEST_F(Catalog, RowsCompareAndHashOverEveryField)
{
    const QList<WhisperModel> first = WhisperModel::all();
    const QList<WhisperModel> again = WhisperModel::all();
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first.at(i), again.at(i));
        EXPECT_EQ(qHash(first.at(i)), qHash(again.at(i)));
    }

    const WhisperModel row = first.at(1);
    const std::function<void(WhisperModel&)> changes[] = {
        [](WhisperModel& m) { m.id += u'x'; },
        [](WhisperModel& m) { m.name += u'x'; },
        [](WhisperModel& m) { m.fileName += u'x'; },
        [](WhisperModel& m) { m.approxSizeMB += 1; },
        [](WhisperModel& m) { m.note += u'x'; },
        [](WhisperModel& m) { m.coreMLName += u'x'; },
        [](WhisperModel& m) { m.coreMLSizeMB += 1; },
    };
    for (const auto& change : changes) {
        WhisperModel changed = row;
        change(changed);
        EXPECT_NE(changed, row);
        EXPECT_NE(qHash(changed), qHash(row));
    }
}

TEST_F(Catalog, LookupByIdFindsOnlyCatalogRows)
{
    EXPECT_EQ(WhisperModel::byId(QStringLiteral("small-q5_1"))->name, QStringLiteral("Small"));
    EXPECT_FALSE(WhisperModel::byId(QStringLiteral("small")).has_value());
    EXPECT_FALSE(WhisperModel::byId(QString()).has_value());
}
