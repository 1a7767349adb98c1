/*
 * Turns the fixed SQL templates of commands 05 and 06 into anchored regular expressions, then
 * matches client text against them to pull out the values. compile() escapes each template's
 * literal text and swaps every {x} slot for one capture group, recording which slot letter each
 * group fills. statementPatterns() and movePatterns() build their lists on first use and keep
 * them. matchStatement() and matchMove() try the patterns in array order and take the first full
 * match. They undo doubled quotes and copy each captured value into the field its slot letter
 * names. matchPayload() splits on ";@" and fails as a whole at the first statement that matches
 * nothing.
 */
#include "StatementWhitelist.h"

#include <QRegularExpression>

#include <array>

namespace {

// A template with {u} user, {c} code, {f} folder, {n} now, {a} {b} names.
struct Template
{
    // Holds an Action::Kind or a Move::Kind as a plain int, so that both template tables can share
    // this struct.
    int kind;
    const char *text;
};

// The move-out statement is the move-into statement with an empty folder.
constexpr std::array<Template, 9> kStatements{{
    {StatementWhitelist::Action::SetFolder,
     "update UserEquipment set FolderClassify='{f}' where (UserName='{u}') and (EquipmentCode='{c}')"},
    {StatementWhitelist::Action::DeleteFolder,
     "delete from UserEquipment where (UserName='{u}') and (FolderClassify='{f}')"},
    {StatementWhitelist::Action::DeleteRecycled,
     "delete from RecycleUserEquipment where (UserName='{u}') and (EquipmentCode='{c}')"},
    {StatementWhitelist::Action::CopyToRecycleBin,
     "insert into RecycleUserEquipment(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
     "AddTime,DelTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
     "AddTime,'{n}' as DelTime,EquipmentType from UserEquipment "
     "where (UserEquipment.UserName='{u}') and (UserEquipment.EquipmentCode='{c}')"},
    {StatementWhitelist::Action::DeleteBooster,
     "delete from UserEquipment where (UserName='{u}') and (EquipmentCode='{c}')"},
    {StatementWhitelist::Action::RestoreFromRecycleBin,
     "insert into UserEquipment(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
     "EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
     "EquipmentType from RecycleUserEquipment where (RecycleUserEquipment.UserName='{u}') and "
     "(RecycleUserEquipment.EquipmentCode='{c}')"},
    {StatementWhitelist::Action::DeleteUserRecycleBin, "delete from RecycleUserEquipment where UserName='{u}'"},
    {StatementWhitelist::Action::DeleteUserEquipment, "delete from UserEquipment where UserName='{u}'"},
    {StatementWhitelist::Action::DeleteUserRegister, "delete from UserRegister where UserName='{u}'"},
}};

// Condition templates for command 06; the {a} and {b} slots become Move::first and Move::second.
constexpr std::array<Template, 3> kMoves{{
    {StatementWhitelist::Move::TwoBoosters, "(UserName='{u}') and (EquipmentName in ('{a}','{b}'))"},
    {StatementWhitelist::Move::BoosterAndFolder,
     "(UserName='{u}') and ((EquipmentName='{a}') or ((EquipmentName='') and (FolderClassify='{b}')))"},
    {StatementWhitelist::Move::TwoFolders,
     "(UserName='{u}') and ((FolderClassify in ('{a}','{b}')) and (EquipmentName=''))"},
}};

struct Compiled
{
    int kind;
    QRegularExpression re;
    QList<QChar> holes; // slot letter of each capture group, in order
};

// Builds one pattern per template, anchored with \A and \z so that only the whole text can match.
// For example, "delete from RecycleUserEquipment where UserName='{u}'" becomes the escaped prefix,
// one capture group, the escaped closing quote and \z, with holes ['u'].
QList<Compiled> compile(const Template *begin, const Template *end)
{
    // Only the letters u, c, f, n, a and b are treated as slots; any other braces stay literal
    // template text.
    static const QRegularExpression slot(QStringLiteral("\\{([ucfnab])\\}"));
    QList<Compiled> out;
    for (const Template *t = begin; t != end; ++t) {
        const QString text = QString::fromLatin1(t->text);
        QString pattern = QStringLiteral("\\A");
        QList<QChar> holes;
        qsizetype at = 0;
        for (auto it = slot.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // Escapes the literal stretch between the end of the previous slot and the start of
            // this one, so SQL punctuation such as parentheses matches literally.
            pattern += QRegularExpression::escape(text.mid(at, m.capturedStart() - at));
            // A value: any characters but a lone quote; a doubled quote stands for one.
            pattern += QStringLiteral("((?:[^']|'')*)");
            // Capture group i+1 corresponds to holes[i], and the matchers rely on that pairing.
            holes.append(m.captured(1).at(0));
            at = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(text.mid(at)) + QStringLiteral("\\z");
        Compiled c{t->kind, QRegularExpression(pattern), holes};
        // Compiles the pattern now rather than on its first match.
        c.re.optimize();
        out.append(c);
    }
    return out;
}

const QList<Compiled> &statementPatterns()
{
    // A function-local static, so the list is built once on the first call and reused after that.
    static const QList<Compiled> patterns = compile(kStatements.begin(), kStatements.end());
    return patterns;
}

const QList<Compiled> &movePatterns()
{
    static const QList<Compiled> patterns = compile(kMoves.begin(), kMoves.end());
    return patterns;
}

// Reverses the quote doubling of the client's templates: "O''Neil" becomes "O'Neil".
QString unquote(const QString &value)
{
    QString v = value;
    v.replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

// Accepts exactly the digit layout that ServerStore::stamp() writes: yyyy-MM-dd HH:mm:ss, with
// nothing before or after it.
bool isTimeStamp(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\z"));
    return re.match(s).hasMatch();
}

} // namespace

std::optional<StatementWhitelist::Action> StatementWhitelist::matchStatement(const QString &statement)
{
    // Only the surrounding blanks are forgiven; inside, the text must equal a template character
    // for character, apart from the values.
    const QString text = statement.trimmed();
    // The first template that matches wins, and later templates are never tried for the same text.
    for (const Compiled &c : statementPatterns()) {
        const auto m = c.re.match(text);
        if (!m.hasMatch())
            continue;
        Action a;
        a.kind = Action::Kind(c.kind);
        for (int i = 0; i < c.holes.size(); ++i) {
            const QString v = unquote(m.captured(i + 1));
            switch (c.holes.at(i).unicode()) {
            case 'u': a.user = v; break;
            case 'c': a.code = v; break;
            case 'f': a.folder = v; break;
            case 'n': a.now = v; break;
            // The a and b slots appear only in move templates and have no Action field.
            default: break;
            }
        }
        // The {n} value becomes the DelTime column, so a value that is not a timestamp rejects the
        // whole statement rather than letting another template be tried.
        if (a.kind == Action::CopyToRecycleBin && !isTimeStamp(a.now))
            return std::nullopt;
        return a;
    }
    return std::nullopt;
}

std::optional<QList<StatementWhitelist::Action>> StatementWhitelist::matchPayload(const QString &payload,
                                                                                  QString *refused)
{
    QList<Action> actions;
    // An empty payload, or one ending in ";@", yields an empty statement that matches no template,
    // so the whole payload is refused.
    const QStringList statements = payload.split(QStringLiteral(";@"));
    for (const QString &s : statements) {
        const auto a = matchStatement(s);
        if (!a) {
            if (refused)
                *refused = s;
            return std::nullopt;
        }
        actions.append(*a);
    }
    return actions;
}

// Works like matchStatement(), but over the condition templates and without any check on the
// values.
std::optional<StatementWhitelist::Move> StatementWhitelist::matchMove(const QString &condition)
{
    const QString text = condition.trimmed();
    for (const Compiled &c : movePatterns()) {
        const auto m = c.re.match(text);
        if (!m.hasMatch())
            continue;
        Move mv;
        mv.kind = Move::Kind(c.kind);
        for (int i = 0; i < c.holes.size(); ++i) {
            const QString v = unquote(m.captured(i + 1));
            switch (c.holes.at(i).unicode()) {
            case 'u': mv.user = v; break;
            case 'a': mv.first = v; break;
            case 'b': mv.second = v; break;
            default: break;
            }
        }
        return mv;
    }
    return std::nullopt;
}
