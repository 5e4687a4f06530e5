#include "archive/names.h"

#include <QRegularExpression>
#include <QString>

namespace archive {
namespace {

// Characters that print as themselves: no control or format character, no
// line or paragraph separator, nothing unassigned or private.
bool printable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
    }
}

} // namespace

std::string loggerNameRefusal(const std::string& name)
{
    std::string rule = "a logger's name is 1 to " + std::to_string(kLoggerNameMaxChars) +
                       " printable characters, without line breaks or other control characters";
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed();
    // A byte that is no part of a UTF-8 character decodes as the replacement mark.
    if (text.contains(QChar::ReplacementCharacter))
        return rule + " (this one is not UTF-8 text)";
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty() || chars.size() > kLoggerNameMaxChars)
        return rule + " (this one has " + std::to_string(chars.size()) + ")";
    for (const uint c : chars)
        if (!printable(c))
            return rule;
    static const QRegularExpression lookAlike(QStringLiteral("\\s\\(\\d+\\)$"));
    if (lookAlike.match(text).hasMatch())
        return "a name of the form \"ID (2)\" is the archive's own for loggers that share an ID";
    return {};
}

} // namespace archive
