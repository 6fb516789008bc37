#include "helpcontent.h"

#include "symbols.h"

namespace {

// One text in both languages. The help exists once here, German beside
// English, so that both lists keep the same sections and blocks.
struct Both {
    const char* de;
    const char* en;
};

struct BilingualBlock {
    HelpBlock::Kind kind;
    std::vector<Both> texts;
};

struct BilingualSection {
    const char* id;
    QLatin1String icon;
    Both title;
    std::vector<BilingualBlock> blocks;
};

BilingualBlock paragraph(Both text)
{
    return {HelpBlock::Kind::Paragraph, {text}};
}

BilingualBlock subheading(Both text)
{
    return {HelpBlock::Kind::Subheading, {text}};
}

BilingualBlock bullets(std::vector<Both> rows)
{
    return {HelpBlock::Kind::Bullets, std::move(rows)};
}

BilingualBlock tip(Both text)
{
    return {HelpBlock::Kind::Tip, {text}};
}

const std::vector<BilingualSection>& sections()
{
    static const std::vector<BilingualSection> all = {
        {"overview",
         Symbol::Sparkles,
         {"Überblick", "Overview"},
         {
             paragraph({"Parlenta macht aus Sprache in Audio- und Videodateien Text – vollständig lokal auf deinem "
                        "Linux-Rechner. Keine Aufnahme und kein Transkript wird hochgeladen.",
                        "Parlenta turns speech in audio and video files into text – entirely on your Linux machine. "
                        "No recording and no transcript is uploaded."}),
             paragraph({"Die Erkennung übernimmt **Whisper** (whisper.cpp) auf dem Prozessor deines Rechners. Optional "
                        "überarbeitet ein KI-Dienst (Anthropic oder OpenAI) den Text und benennt die Sprecher – nur "
                        "dann verlässt Text den Rechner, und nur, wenn du es auslöst.",
                        "Recognition is done by **Whisper** (whisper.cpp) on your computer's processor. Optionally an "
                        "AI service (Anthropic or OpenAI) refines the text and names the speakers – only then does "
                        "text leave the machine, and only when you ask for it."}),
             bullets({
                 {"Audio und Video (die Tonspur), auch Sprachnachrichten im Format *Opus*",
                  "Audio and video (the audio track), including voice messages in *Opus* format"},
                 {"Aufnahme direkt in der App", "Recording right in the app"},
                 {"Mitlaufender Wort-Cursor bei der Wiedergabe; Sprung per Klick oder Markierung",
                  "A running word cursor during playback; jump by click or selection"},
                 {"Akustische Sprechererkennung, optional mit Namen und Rollen durch die KI",
                  "Acoustic speaker detection, optionally with names and roles from the AI"},
                 {"KI-Textüberarbeitung in drei Stufen", "AI text refinement in three levels"},
                 {"Export als Text, Untertitel (.srt), PDF und Word (.docx)",
                  "Export as text, subtitles (.srt), PDF and Word (.docx)"},
             }),
         }},
        {"start",
         Symbol::PlayCircle,
         {"Erste Schritte", "Getting Started"},
         {
             subheading({"1. Modell laden", "1. Download a model"}),
             paragraph({"Öffne in der Seitenleiste **Modelle & Einstellungen** und lade einmalig ein Whisper-Modell "
                        "herunter. *Small* ist ein guter Ausgleich aus Tempo und Genauigkeit.",
                        "Open **Models & Settings** in the sidebar and download a Whisper model once. *Small* is a "
                        "good balance of speed and accuracy."}),
             subheading({"2. Datei transkribieren", "2. Transcribe a file"}),
             paragraph({"Zieh eine Audio- oder Videodatei ins Fenster oder öffne sie mit **Datei öffnen** in der "
                        "Werkzeugleiste oben rechts. Wähle auf der Karte Modell und Sprache und starte mit "
                        "**Transkription starten**; der Fortschritt wird in Prozent angezeigt.",
                        "Drag an audio or video file into the window or open it with **Open File** in the toolbar at "
                        "the top right. Choose the model and the language on the card and begin with **Start "
                        "transcription**; the progress is shown in percent."}),
             subheading({"3. Aufnehmen", "3. Record"}),
             paragraph({"Mit **Aufnehmen** nimmst du über das Mikrofon auf. Die Aufnahme wird danach transkribiert und "
                        "mit dem Text gespeichert.",
                        "**Record** records from the microphone. The recording is then transcribed and stored with "
                        "its text."}),
             tip({"Linux fragt nicht nach einer Mikrofon-Erlaubnis: Parlenta nimmt vom Standard-Eingang auf. Welches "
                  "Mikrofon das ist, legst du in den Toneinstellungen deines Desktops fest.",
                  "Linux does not ask for microphone permission: Parlenta records from the default input. Which "
                  "microphone that is, you choose in your desktop's sound settings."}),
         }},
        {"models",
         Symbol::Cpu,
         {"Modelle & Neural Engine", "Models & Neural Engine"},
         {
             paragraph({"Größere Modelle erkennen genauer, rechnen aber langsamer und sind größer im Download. Alle "
                        "laufen lokal.",
                        "Larger models are more accurate but slower and larger to download. All of them run "
                        "locally."}),
             bullets({
                 {"**Base** – sehr schnell, gut für klare Sprache", "**Base** – very fast, good for clear speech"},
                 {"**Small** – der ausgewogene Standard", "**Small** – the balanced default"},
                 {"**Medium** und **Large v3 Turbo** – am genauesten bei Dialekt, Fachbegriffen und Störgeräuschen, "
                  "dafür langsamer und schwerer",
                  "**Medium** and **Large v3 Turbo** – the most accurate for dialects, jargon and noise, but slower "
                  "and heavier"},
             }),
             subheading({"Neural Engine (Core ML)", "Neural Engine (Core ML)"}),
             paragraph({"Zu jedem Modell lässt sich in den Einstellungen ein Neural-Engine-Paket (Core ML) laden. "
                        "macOS-Builds rechnen damit den Encoder auf der Neural Engine; dieser Linux-Build lädt, prüft "
                        "und löscht das Paket, nutzt es aber nicht.",
                        "For each model a Neural Engine package (Core ML) can be downloaded in the settings. macOS "
                        "builds run the encoder on the Neural Engine with it; this Linux build downloads, checks and "
                        "deletes the package but does not use it."}),
             tip({"Unter Linux rechnet whisper.cpp immer auf dem Prozessor (CPU), verteilt auf seine Kerne.",
                  "On Linux whisper.cpp always runs on the processor (CPU), spread over its cores."}),
         }},
        {"languages",
         Symbol::Globe,
         {"Sprachen", "Languages"},
         {
             subheading({"Sprache der Aufnahme", "Spoken language"}),
             paragraph({"Die gesprochene Sprache wählst du auf der Karte vor dem Start unter **Sprache**: Deutsch, "
                        "Englisch, Französisch, Schwedisch oder *Automatisch* – dann erkennt Whisper sie selbst.",
                        "You choose the spoken language on the card before the start under **Language**: German, "
                        "English, French, Swedish or *Automatic* – then Whisper detects it itself."}),
             subheading({"Sprache der App", "App language"}),
             paragraph({"Die Oberfläche gibt es auf Deutsch, Englisch, Französisch und Schwedisch. Sie folgt "
                        "anfangs der Systemsprache und lässt sich in den Einstellungen unter **App-Sprache** ändern.",
                        "The interface exists in German, English, French and Swedish. It follows the system language "
                        "at first and can be changed in the settings under **App language**."}),
         }},
        {"transcribe",
         Symbol::Waveform,
         {"Transkribieren", "Transcribing"},
         {
             paragraph({"Parlenta liest die gängigen Audio- und Videoformate, bei Videos die Tonspur. Dekodiert wird "
                        "mit den FFmpeg-Bibliotheken deines Systems, auch Opus-Sprachnachrichten.",
                        "Parlenta reads the common audio and video formats, for videos the audio track. Decoding is "
                        "done by your system's FFmpeg libraries, Opus voice messages included."}),
             bullets({
                 {"Fortschritt in Prozent mit der verstrichenen Zeit", "Progress in percent with the elapsed time"},
                 {"Jederzeit abbrechen mit **Abbrechen**", "Cancel at any time with **Cancel**"},
                 {"Live-Anzeige der Auslastung von Prozessor (CPU) und Grafikchip (GPU)",
                  "A live display of the processor (CPU) and graphics (GPU) load"},
             }),
             tip({"Lange Stille oder Musik kann die Erkennung in seltenen Fällen hängen lassen. Schutz gegen endlose "
                  "Wiederholungen ist eingebaut.",
                  "Long silence or music can, in rare cases, make recognition hang. Safeguards against endless "
                  "repetition are built in."}),
         }},
        {"playback",
         Symbol::PlayRectangle,
         {"Wiedergabe & Cursor", "Playback & Cursor"},
         {
             paragraph({"Nach einer Transkription kannst du die Aufnahme sofort abspielen. Das gesprochene Wort wird "
                        "hervorgehoben und mitverfolgt.",
                        "After a transcription you can play the recording at once. The spoken word is highlighted "
                        "and followed."}),
             bullets({
                 {"Abspielen, Pause und Fortschritt in der Leiste über dem Text",
                  "Play, pause and progress in the bar above the text"},
                 {"Ein Klick auf ein Wort springt genau zu diesem Wort; eine markierte Passage startet eine Sekunde "
                  "vor ihrem Anfang",
                  "A click on a word jumps exactly to that word; a selected passage starts one second before its "
                  "beginning"},
                 {"Über mehrere Zeilen markieren und kopieren", "Select and copy across several lines"},
                 {"Die Zeitspalte schaltest du oben rechts mit **Zeitmarken** ein und aus",
                  "Switch the time column on and off with **Timestamps** at the top right"},
             }),
         }},
        {"speakers",
         Symbol::Person2Wave2,
         {"Sprechererkennung", "Speaker Detection"},
         {
             paragraph({"Die Sprechererkennung arbeitet in zwei Stufen:", "Speaker detection works in two stages:"}),
             bullets({
                 {"**Akustisch:** Die Stimmen werden auf deinem Rechner getrennt (sherpa-onnx auf dem Prozessor), "
                  "ohne Internet.",
                  "**Acoustic:** the voices are separated on your machine (sherpa-onnx on the processor), without "
                  "internet."},
                 {"**Optional per KI:** Der KI-Dienst ergänzt aus dem Inhalt Namen und Rollen der Personen und "
                  "korrigiert offensichtliche Fehler, ohne den Wortlaut zu ändern.",
                  "**Optionally by AI:** the AI service adds the people's names and roles from the content and "
                  "corrects obvious errors without changing the wording."},
             }),
             paragraph({"Ohne API-Key arbeitet die akustische Trennung allein („Sprecher 1, Sprecher 2 …“). Die "
                        "Option **Sprechererkennung** auf der Karte vor dem Start erkennt die Sprecher nach jeder "
                        "Transkription; ein laufender Durchgang lässt sich abbrechen.",
                        "Without an API key the acoustic separation works alone (“Sprecher 1, Sprecher 2 …”). The "
                        "option **Speaker detection** on the card before the start detects the speakers after every "
                        "transcription; a running pass can be cancelled."}),
             tip({"Die Sprecher-Modelle (rund 34 MB) werden beim ersten Mal einmalig geladen; danach läuft alles "
                  "offline.",
                  "The speaker models (about 34 MB) are downloaded once on first use; afterwards everything runs "
                  "offline."}),
         }},
        {"ai",
         Symbol::WandAndStars,
         {"KI-Textüberarbeitung", "AI Text Refinement"},
         {
             paragraph({"Über **KI-Überarbeitung** überarbeitet ein KI-Dienst den Rohtext in drei Stufen:",
                        "With **AI refinement** an AI service refines the raw text in three levels:"}),
             bullets({
                 {"**Stufe 1 – leicht geglättet:** Satzzeichen, Groß- und Kleinschreibung, Füllwörter; Sinn und "
                  "Reihenfolge bleiben.",
                  "**Level 1 – lightly smoothed:** punctuation, capitalisation, filler words; meaning and order are "
                  "kept."},
                 {"**Stufe 2 – überarbeitet:** Grammatik, Stil und Lesbarkeit; die Reihenfolge der Aussagen bleibt.",
                  "**Level 2 – revised:** grammar, style and readability; the order of statements is kept."},
                 {"**Stufe 3 – komplett neu:** ein frei formulierter, klar gegliederter Text, der auch chronologisch "
                  "umsortieren darf.",
                  "**Level 3 – completely rewritten:** a freely rewritten, clearly structured text that may also be "
                  "reordered chronologically."},
             }),
             paragraph({"Wurden Sprecher erkannt, bleibt die Zuordnung erhalten. Das KI-Modell – von Anthropic oder "
                        "von OpenAI – wählst du in den Einstellungen; der Text geht an den Dienst dieses Modells.",
                        "When speakers were detected, the assignment is kept. You choose the AI model – from "
                        "Anthropic or from OpenAI – in the settings; the text goes to that model's service."}),
             tip({"Bei Stufe 1 und 2 werden lange Transkripte in Abschnitten bearbeitet, damit nichts abgeschnitten "
                  "wird.",
                  "At levels 1 and 2 long transcripts are processed in sections so that nothing is cut off."}),
         }},
        {"export",
         Symbol::SquareAndArrowUp,
         {"Exportieren & Teilen", "Export & Share"},
         {
             paragraph({"Jede Ansicht – der erkannte Text, die Sprecher und die KI-Stufen – lässt sich exportieren:",
                        "Every view – the recognized text, the speakers and the AI levels – can be exported:"}),
             bullets({
                 {"**Kopieren** in die Zwischenablage", "**Copy** to the clipboard"},
                 {"**.txt** – reiner Text", "**.txt** – plain text"},
                 {"**.srt** – Untertitel mit den Zeiten der Segmente", "**.srt** – subtitles with the segments' times"},
                 {"**PDF** und **Word (.docx)** – ein formatiertes Dokument mit Titel",
                  "**PDF** and **Word (.docx)** – a formatted document with a title"},
                 {"**Im Dateimanager zeigen** öffnet den Ordner mit Audio und Transkript",
                  "**Show in File Manager** opens the folder with the audio and the transcript"},
             }),
         }},
        {"storage",
         Symbol::Folder,
         {"Aufnahmen & Speicherort", "Recordings & Storage"},
         {
             paragraph({"Jede Transkription wird als eigener Ordner gespeichert: mit der Audiodatei und dem Transkript "
                        "samt Zeiten, Sprechern und KI-Fassungen.",
                        "Every transcription is stored as a folder of its own: with the audio file and the "
                        "transcript including times, speakers and AI versions."}),
             paragraph({"Die Ordner liegen in `~/.local/share/Parlenta/Aufnahmen`. Du erreichst sie mit **Im "
                        "Dateimanager zeigen** im Menü **Exportieren** und löschst sie im Verlauf (Kontextmenü der "
                        "Seitenleiste) oder mit **Löschen** in der Werkzeugleiste.",
                        "The folders lie in `~/.local/share/Parlenta/Aufnahmen`. You reach them with **Show in File "
                        "Manager** in the **Export** menu and delete them in the history (the sidebar's context menu) "
                        "or with **Delete** in the toolbar."}),
         }},
        {"settings",
         Symbol::Gearshape,
         {"Einstellungen", "Settings"},
         {
             bullets({
                 {"**API-Key:** liegt im Schlüsselbund des Systems (Secret Service) und wird nur an den "
                  "zugehörigen KI-Dienst gesendet.",
                  "**API key:** kept in the system keychain (Secret Service) and sent only to its AI service."},
                 {"**KI-Modell:** welches Modell von Anthropic oder OpenAI überarbeitet und Sprecher benennt.",
                  "**AI model:** which model from Anthropic or OpenAI refines and names speakers."},
                 {"**App-Sprache:** System (Linux), Deutsch, English, Français oder Svenska.",
                  "**App language:** System (Linux), Deutsch, English, Français or Svenska."},
             }),
         }},
        {"privacy",
         Symbol::LockShield,
         {"Datenschutz", "Privacy"},
         {
             paragraph({"Transkription, Wiedergabe und akustische Sprechertrennung laufen vollständig lokal. Es werden "
                        "keine Aufnahmen oder Transkripte hochgeladen.",
                        "Transcription, playback and acoustic speaker separation run entirely locally. No recordings "
                        "or transcripts are uploaded."}),
             paragraph({"Nur die KI-Funktionen senden den betreffenden Text an den Dienst des gewählten KI-Modells. "
                        "Der API-Key liegt verschlüsselt im Schlüsselbund und geht an keinen anderen Ort.",
                        "Only the AI functions send the text concerned to the service of the chosen AI model. The API "
                        "key is stored encrypted in the keychain and goes nowhere else."}),
         }},
        {"distribute",
         Symbol::Shippingbox,
         {"Weitergabe der App", "Sharing the App"},
         {
             paragraph({"Unter Linux wird Parlenta aus dem Quelltext gebaut. `cmake --install build --prefix ~/.local` "
                        "legt das Programm, seine Ressourcen (Übersetzungen, Logo, die Sprechertrennung mit ihren "
                        "Bibliotheken) und einen Starter mit App-Symbol ab; danach erscheint Parlenta im "
                        "Anwendungsmenü deines Desktops.",
                        "On Linux Parlenta is built from source. `cmake --install build --prefix ~/.local` puts the "
                        "program, its resources (translations, logo, the speaker separation with its libraries) and a "
                        "launcher with the app icon in place; Parlenta then appears in your desktop's application "
                        "menu."}),
             paragraph({"Zum Weitergeben installierst du in einen eigenen Ordner, etwa `--prefix /opt/parlenta`, und "
                        "kopierst ihn; das Programm findet seine Ressourcen neben sich in `share/parlenta`, die "
                        "Sprechertrennung bringt sherpa-onnx und ONNX Runtime selbst mit. Alles andere kommt auf dem "
                        "Zielrechner aus seinen Paketen: Qt 6 mit Qt Multimedia und Qt SVG, die GStreamer-Plugins, "
                        "über die Qt Multimedia abspielt und aufnimmt (base, good, bad, libav und PulseAudio), die "
                        "FFmpeg-Bibliotheken und das Programm `ffmpeg`, libzip, ICU, QtKeychain mit einem "
                        "Secret-Service-Schlüsselbund sowie `tar` und `bzip2` für die Modell-Downloads.",
                        "To pass it on, install into a folder of its own, such as `--prefix /opt/parlenta`, and copy "
                        "it; the program finds its resources beside itself in `share/parlenta`, and the speaker "
                        "separation brings sherpa-onnx and ONNX Runtime along. Everything else comes from the other "
                        "machine's packages: Qt 6 with Qt Multimedia and Qt SVG, the GStreamer plugins through which "
                        "Qt Multimedia plays and records (base, good, bad, libav and PulseAudio), the FFmpeg "
                        "libraries and the `ffmpeg` program, libzip, ICU, QtKeychain with a Secret Service keychain, "
                        "and `tar` and `bzip2` for the model downloads."}),
         }},
        {"trouble",
         Symbol::ExclamationmarkTriangle,
         {"Problemlösung", "Troubleshooting"},
         {
             bullets({
                 {"**Format wird nicht unterstützt:** sehr selten – FFmpeg deckt Opus, MP3, M4A, WAV und Video ab.",
                  "**Format not supported:** very rare – FFmpeg covers Opus, MP3, M4A, WAV and video."},
                 {"**Transkription hängt oder wiederholt sich:** meist Musik oder Stille; versuche ein größeres "
                  "Modell.",
                  "**Transcription hangs or repeats:** usually music or silence; try a larger model."},
                 {"**KI meldet 401:** ungültiger API-Key – prüfe ihn in den Einstellungen.",
                  "**AI reports 401:** invalid API key – check it in the settings."},
                 {"**KI meldet 429:** zu viele Anfragen – kurz warten und erneut versuchen.",
                  "**AI reports 429:** too many requests – wait a moment and try again."},
                 {"**Sprecherzeile ohne Zeit:** Dort weicht der KI-Text vom erkannten Text ab, die Zeitspalte bleibt "
                  "leer; Springen klappt weiter über die Zeilen daneben.",
                  "**Speaker line without a time:** there the AI text differs from the recognized text, and the time "
                  "column stays empty; jumping still works through the lines next to it."},
             }),
         }},
        {"about",
         Symbol::InfoCircle,
         {"Über Corvelin", "About Corvelin"},
         {
             paragraph({"Parlenta ist eine App von **Corvelin**. Version und Hersteller zeigt der Menüpunkt **Über "
                        "Corvelin…**.",
                        "Parlenta is an app by **Corvelin**. The menu item **About Corvelin…** shows the version and "
                        "the maker."}),
             paragraph({"Technik: **whisper.cpp** für die Erkennung, **sherpa-onnx** für die Sprechertrennung, die "
                        "**FFmpeg**-Bibliotheken deines Systems zum Dekodieren mit dem Programm `ffmpeg` als Rückfall "
                        "– alles auf deinem Rechner.",
                        "Technology: **whisper.cpp** for recognition, **sherpa-onnx** for speaker separation, your "
                        "system's **FFmpeg** libraries for decoding with the `ffmpeg` program as a fallback – "
                        "everything on your machine."}),
         }},
    };
    return all;
}

std::vector<HelpSection> inLanguage(bool german)
{
    std::vector<HelpSection> list;
    for (const BilingualSection& source : sections()) {
        HelpSection section;
        section.id = QString::fromLatin1(source.id);
        section.icon = source.icon;
        section.title = QString::fromUtf8(german ? source.title.de : source.title.en);
        for (const BilingualBlock& block : source.blocks) {
            HelpBlock out;
            out.kind = block.kind;
            for (const Both& text : block.texts)
                out.texts << QString::fromUtf8(german ? text.de : text.en);
            section.blocks.push_back(std::move(out));
        }
        list.push_back(std::move(section));
    }
    return list;
}

} // namespace

QString HelpBlock::id() const
{
    switch (kind) {
    case Kind::Paragraph:
        return QStringLiteral("p:") + texts.value(0);
    case Kind::Subheading:
        return QStringLiteral("h:") + texts.value(0);
    case Kind::Tip:
        return QStringLiteral("t:") + texts.value(0);
    case Kind::Bullets:
        return QStringLiteral("b:") + texts.join(u'|');
    }
    return {};
}

namespace HelpContent {

const std::vector<HelpSection>& german()
{
    static const std::vector<HelpSection> list = inLanguage(true);
    return list;
}

const std::vector<HelpSection>& english()
{
    static const std::vector<HelpSection> list = inLanguage(false);
    return list;
}

const std::vector<HelpSection>& forLanguage(const QString& languageCode)
{
    return languageCode.startsWith(QStringLiteral("de")) ? german() : english();
}

} // namespace HelpContent
