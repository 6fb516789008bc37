// The link import: a pasted podcast or media link is resolved, its media file
// downloaded with progress into the private temporary folder and staged under
// its title. Both steps run on the link worker, each with a network session
// of its own; every field changes here, on the GUI thread.

#include "appmodel.h"

#include "linkconfig.h"
#include "linksession.h"
#include "localized.h"
#include "mediadownloader.h"
#include "podcasterror.h"
#include "podcastresolver.h"

struct AppModel::LinkDownload {
    LinkConfig config;
    ResolvedMedia media;
};

namespace {

// What a step of the import hands back: its value, or its failure.
template <typename T> struct LinkStep {
    std::optional<T> value;
    std::optional<PodcastError> failure;
};

// Runs one step on the worker thread with a session that a cancellation
// (the model going) stops.
template <typename T, typename Step>
LinkStep<T> runLinkStep(const LinkConfig& config, TaskContext<double>& task, Step step)
{
    LinkSession session(config);
    const TaskControl::Hook stop = task.onCancel([&session] { session.stop(); });
    try {
        return {step(session), {}};
    } catch (const PodcastError& error) {
        return {std::nullopt, error};
    }
}

} // namespace

void AppModel::stageLink(const QString& text)
{
    if (!mayStage() || linkBusy_)
        return;
    const QString link = text.trimmed();
    if (link.isEmpty())
        return;
    setErrorMessage(std::nullopt);
    setCurrent(std::nullopt);
    setInterviewActive(false);

    linkBusy_ = true;
    linkProgress_ = 0.0;
    linkStatus_ = loc::tr("Link wird aufgelöst…");
    emit linkChanged();

    const LinkConfig config = LinkConfig::fromSettings(*services_.settings);
    linkWorkers_.start(
        [link, config](TaskContext<double>& task) {
            return runLinkStep<ResolvedMedia>(
                config, task, [&link](LinkSession& session) { return PodcastResolver::resolve(link, session); });
        },
        [this, config](const LinkStep<ResolvedMedia>& resolved) {
            if (!resolved.value) {
                endLink(resolved.failure->description()); // in the language of now
                return;
            }
            downloadLink({config, *resolved.value});
        });
}

void AppModel::downloadLink(const LinkDownload& download)
{
    linkStatus_ = loc::tr("Episode wird geladen…");
    emit linkChanged();
    const QString title = download.media.title;
    linkWorkers_.start(
        [download](TaskContext<double>& task) {
            return runLinkStep<QString>(download.config, task, [&download, &task](LinkSession& session) {
                MediaDownloader downloader([&task](double fraction) { task.report(fraction); });
                return downloader.download(download.media.url, session);
            });
        },
        [this, title](const LinkStep<QString>& downloaded) {
            endLink(downloaded.value ? std::nullopt : std::optional<QString>(downloaded.failure->description()));
            if (!downloaded.value)
                return;
            // Held while an interview or a transcription runs; staged when
            // it ends, so the download is never dropped.
            downloadedLink_ = std::make_pair(*downloaded.value, title);
            stageDownloadedLink();
        },
        [this](double fraction) {
            if (!linkBusy_)
                return;
            linkProgress_ = fraction;
            emit linkChanged();
        });
}

void AppModel::endLink(const std::optional<QString>& failure)
{
    linkBusy_ = false;
    linkStatus_.reset();
    linkProgress_ = 0.0;
    emit linkChanged();
    if (failure)
        setErrorMessage(*failure);
}

void AppModel::stageDownloadedLink()
{
    if (!downloadedLink_ || interviewActive_ || isBusy_)
        return;
    const auto [path, title] = *std::exchange(downloadedLink_, std::nullopt);
    stage(path, title);
}
