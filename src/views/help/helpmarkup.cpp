/*
 * Turns inline Markdown into one HTML paragraph in two steps: parseInline builds a tree of nodes
 * from the text, then render walks the tree and writes the tags. While scanning, code spans and
 * links become finished nodes at once, but runs of "*" and "_" are only noted with what they may
 * do; processEmphasis pairs them when the whole text has been read. A link's label goes through
 * parseInline on its own, so emphasis cannot begin outside a link and end inside it. Nodes hold
 * raw text, and escaping for HTML happens in render.
 */
#include "helpmarkup.h"

#include <memory>
#include <vector>

namespace {

// One piece of parsed inline text. Delimiter runs of "*" or "_" take part in
// the emphasis matching; what is left of them afterwards is plain text.
struct Node {
    enum class Kind { Text, Delimiter, Code, Strong, Emphasis, Link };
    Kind kind = Kind::Text;
    QString text; // Text and Code: the text; Delimiter: the run's character
    int count = 0; // Delimiter: the characters left of the run
    // Stays fixed while count shrinks, because the rule of three is judged by the length as
    // written, not by what is left after earlier matches.
    int originalCount = 0; // Delimiter: the run's length as written
    // Both flags can be true at once, as for the "*" between letters in "a*b"; processEmphasis
    // clears both once a run is enclosed by a finished pair.
    bool canOpen = false;
    bool canClose = false;
    QString href; // Link
    std::vector<Node> children; // Strong, Emphasis, Link
};

// The characters that a backslash can escape: "\*" yields a plain "*", while a backslash before a
// letter stays in the text.
bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c);
}

// Symbols count too, because Qt does not class characters such as "$", "+" or "<" as punctuation,
// whereas the flanking rules of CommonMark do.
bool isPunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

// Joins neighbouring text into one node. parseInline adds ordinary text one UTF-16 unit at a time,
// so this also brings the two halves of a surrogate pair together again.
void appendText(std::vector<Node>& nodes, const QString& text)
{
    if (!nodes.empty() && nodes.back().kind == Node::Kind::Text) {
        nodes.back().text += text;
        return;
    }
    Node node;
    node.text = text;
    nodes.push_back(std::move(node));
}

std::vector<Node> parseInline(const QString& text);

// Resolves the emphasis of the delimiter runs in `nodes`, after CommonMark's
// "process emphasis": each closer, left to right, takes the nearest opener of
// its character before it; two characters make strong emphasis, one makes
// emphasis; the rule of three keeps "*a**b*" apart.
void processEmphasis(std::vector<Node>& nodes)
{
    for (size_t closer = 0; closer < nodes.size(); ++closer) {
        if (nodes[closer].kind != Node::Kind::Delimiter || !nodes[closer].canClose || nodes[closer].count == 0)
            continue;
        bool matched = true;
        // One closer can match several times: in "***a***" the first round uses two characters of
        // each run for strong, the second uses the remaining one for emphasis around it, giving
        // <i><b>a</b></i>.
        while (matched && nodes[closer].count > 0) {
            matched = false;
            // The test decrements before the body runs, so the unsigned index starts at closer - 1
            // and stops after 0 without wrapping into the body.
            for (size_t opener = closer; opener-- > 0;) {
                Node& open = nodes[opener];
                Node& close = nodes[closer];
                if (open.kind != Node::Kind::Delimiter || !open.canOpen || open.count == 0 || open.text != close.text)
                    continue;
                const bool bothWays = (open.canOpen && open.canClose) || (close.canOpen && close.canClose);
                // In "*a**b*" the middle run can open and close, and 1 + 2 is divisible by 3 while
                // neither length is, so it pairs with neither neighbour; the outer two then match
                // and "**" stays as text. "***a***" is let through because both lengths are
                // multiples of 3.
                if (bothWays && (open.originalCount + close.originalCount) % 3 == 0
                    && (open.originalCount % 3 != 0 || close.originalCount % 3 != 0))
                    continue;
                const int used = (open.count >= 2 && close.count >= 2) ? 2 : 1;
                Node wrapped;
                wrapped.kind = used == 2 ? Node::Kind::Strong : Node::Kind::Emphasis;
                wrapped.children.assign(std::make_move_iterator(nodes.begin() + qsizetype(opener) + 1),
                                        std::make_move_iterator(nodes.begin() + qsizetype(closer)));
                // Runs inside that found no partner are plain text now.
                for (Node& inner : wrapped.children) {
                    if (inner.kind == Node::Kind::Delimiter)
                        inner.canOpen = inner.canClose = false;
                }
                // Removes the emptied nodes whose content now lives in wrapped. From here on the
                // references open and close may no longer be valid, so the runs are reached by
                // index, and the closer has moved to opener + 1.
                nodes.erase(nodes.begin() + qsizetype(opener) + 1, nodes.begin() + qsizetype(closer));
                closer = opener + 1;
                nodes[opener].count -= used;
                nodes[closer].count -= used;
                nodes.insert(nodes.begin() + qsizetype(closer), std::move(wrapped));
                // The new node now sits between the two runs, so the closer is one place further
                // on. Used-up runs stay in the list with count 0 and render as nothing.
                ++closer;
                matched = true;
                break;
            }
        }
    }
}

// "[text](destination)" starting at `start` (the "["): the end position after
// ")" and the parts, or -1 when the text there is no link.
qsizetype parseLink(const QString& text, qsizetype start, QString& label, QString& destination)
{
    // Counts nested brackets so that the label of "[a [b] c](url)" ends at the last "]", not at
    // the one after b.
    int depth = 0;
    qsizetype i = start;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Steps over the escaped character, so "\]" does not end the label. The backslash remains
        // in the label and is resolved when parseInline reads it.
        if (c == u'\\' && i + 1 < text.size()) {
            ++i;
        } else if (c == u'`') {
            return -1; // code spans inside link texts are left to the plain reading
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (--depth == 0)
                break;
        }
    }
    if (i >= text.size() || i + 1 >= text.size() || text.at(i + 1) != u'(')
        return -1;
    // The destination runs to the first ")" after the "(", without counting nested parentheses.
    const qsizetype close = text.indexOf(u')', i + 2);
    if (close < 0)
        return -1;
    const QString target = text.mid(i + 2, close - i - 2).trimmed();
    // A blank inside the destination makes this no link, so "[a](url "title")" stays as written.
    if (target.isEmpty() || target.contains(u' ') || target.contains(u'\n'))
        return -1;
    label = text.mid(start + 1, i - start - 1);
    destination = target;
    return close + 1;
}

std::vector<Node> parseInline(const QString& text)
{
    std::vector<Node> nodes;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < n && isAsciiPunctuation(text.at(i + 1))) {
            appendText(nodes, QString(text.at(i + 1)));
            i += 2;
            continue;
        }
        if (c == u'`') {
            qsizetype run = i;
            while (run < n && text.at(run) == u'`')
                ++run;
            const qsizetype length = run - i;
            // The closing run has exactly the same length.
            qsizetype search = run;
            qsizetype found = -1;
            while (search < n) {
                const qsizetype next = text.indexOf(u'`', search);
                if (next < 0)
                    break;
                qsizetype end = next;
                while (end < n && text.at(end) == u'`')
                    ++end;
                // A run of another length belongs to the code: in "``a`b``" the single backtick is
                // passed over and the span holds "a`b".
                if (end - next == length) {
                    found = next;
                    break;
                }
                search = end;
            }
            // Without a closing run the whole opening run becomes text; going on one backtick at a
            // time would let its tail open a shorter span.
            if (found < 0) {
                appendText(nodes, text.mid(i, length));
                i = run;
                continue;
            }
            QString code = text.mid(run, found - run);
            code.replace(u'\n', u' ');
            // Drops one blank at each end, so that "`` `a` ``" can show a code text that itself
            // begins and ends with a backtick. Code made of blanks alone keeps them.
            if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') && !code.trimmed().isEmpty())
                code = code.mid(1, code.size() - 2);
            Node node;
            node.kind = Node::Kind::Code;
            node.text = code;
            nodes.push_back(std::move(node));
            i = found + length;
            continue;
        }
        if (c == u'[') {
            QString label;
            QString destination;
            const qsizetype end = parseLink(text, i, label, destination);
            // When parseLink gives -1, control falls through and the "[" is added as ordinary text
            // below.
            if (end > 0) {
                Node node;
                node.kind = Node::Kind::Link;
                node.href = destination;
                node.children = parseInline(label);
                nodes.push_back(std::move(node));
                i = end;
                continue;
            }
        }
        if (c == u'*' || c == u'_') {
            qsizetype run = i;
            while (run < n && text.at(run) == c)
                ++run;
            // The start and end of the text count as blanks, so a run at the very start can open
            // and one at the very end can close.
            const QChar before = i > 0 ? text.at(i - 1) : QChar(u' ');
            const QChar after = run < n ? text.at(run) : QChar(u' ');
            // A run can open when it leans on what follows. In "2 * 3" there are blanks on both
            // sides, so the "*" is neither left- nor right-flanking and stays text.
            const bool leftFlanking
                = !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
            const bool rightFlanking
                = !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
            Node node;
            node.kind = Node::Kind::Delimiter;
            node.text = QString(c);
            node.count = node.originalCount = int(run - i);
            if (c == u'*') {
                node.canOpen = leftFlanking;
                node.canClose = rightFlanking;
            } else { // no emphasis inside words with "_"
                // In "snake_case_name" each "_" flanks on both sides with letters around it, so it
                // neither opens nor closes.
                node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
                node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
            }
            nodes.push_back(std::move(node));
            i = run;
            continue;
        }
        appendText(nodes, QString(c));
        ++i;
    }
    // Must wait until the list is complete, since a closer looks back over everything before it,
    // code and link nodes included.
    processEmphasis(nodes);
    return nodes;
}

bool safeLink(const QString& href)
{
    const QString lower = href.toLower();
    return lower.startsWith(QStringLiteral("https://")) || lower.startsWith(QStringLiteral("http://"))
        || lower.startsWith(QStringLiteral("mailto:"));
}

void render(const std::vector<Node>& nodes, QString& html)
{
    for (const Node& node : nodes) {
        switch (node.kind) {
        case Node::Kind::Text:
            html += node.text.toHtmlEscaped();
            break;
        case Node::Kind::Delimiter:
            // Needs no escaping, as the run's character is "*" or "_". Only the unmatched
            // characters are left in count.
            html += node.text.repeated(node.count);
            break;
        case Node::Kind::Code:
            html += QStringLiteral("<code>") + node.text.toHtmlEscaped() + QStringLiteral("</code>");
            break;
        case Node::Kind::Strong:
            html += QStringLiteral("<b>");
            render(node.children, html);
            html += QStringLiteral("</b>");
            break;
        case Node::Kind::Emphasis:
            html += QStringLiteral("<i>");
            render(node.children, html);
            html += QStringLiteral("</i>");
            break;
        case Node::Kind::Link:
            // Only web and mail links are followed; others show their text.
            if (safeLink(node.href)) {
                // The escaping covers double quotes as well, so the address cannot end the
                // attribute early.
                html += QStringLiteral("<a href=\"") + node.href.toHtmlEscaped() + QStringLiteral("\">");
                render(node.children, html);
                html += QStringLiteral("</a>");
            } else {
                render(node.children, html);
            }
            break;
        }
    }
}

QString paragraph(const QString& body)
{
    // The pre-wrap style is what keeps line breaks and repeated blanks, which HTML would otherwise
    // fold into one.
    return QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">") + body + QStringLiteral("</p>");
}

} // namespace

namespace HelpMarkup {

QString toHtml(const QString& text)
{
    // An unpaired surrogate makes the text invalid; it then skips the parser and is only escaped.
    if (!text.isValidUtf16())
        return paragraph(text.toHtmlEscaped());
    QString html;
    render(parseInline(text), html);
    return paragraph(html);
}

} // namespace HelpMarkup
