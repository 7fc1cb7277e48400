/*
 * Keeps the installation's settings in one INI file and narrows a file's access to its owner. Each
 * read or write asks arquivo() for the path and opens its own QSettings; the only state held here
 * between calls is the path override. setValor ties the two halves together by restricting the
 * file before and after it saves. credencialAdministrador is built on valor, and so follows the
 * same path and defaults.
 */
#include "instalacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>
#endif

namespace platform {
namespace {
QString g_arquivo;
}

// The file must already exist. On Windows its whole access list is replaced by one with three
// full-access entries; elsewhere the permission bits are set. Any step that fails ends in false.
bool restringeAoDono(const QString& arquivo)
{
#ifdef Q_OS_WIN
    // The current user, from the process's own token.
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD tamanho = 0;
    // Called without a buffer, this only reports the size needed; the second call reads the user
    // into a buffer of that size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &tamanho);
    std::vector<unsigned char> usuario(tamanho ? tamanho : 1);
    const bool leu = tamanho && GetTokenInformation(token, TokenUser, usuario.data(), tamanho, &tamanho);
    // Closed before the result is tested, so both outcomes release the handle.
    CloseHandle(token);
    if (!leu)
        return false;
    unsigned char sistema[SECURITY_MAX_SID_SIZE];
    unsigned char administradores[SECURITY_MAX_SID_SIZE];
    DWORD tamanhoSistema = sizeof(sistema), tamanhoAdministradores = sizeof(administradores);
    if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, sistema, &tamanhoSistema)
        || !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administradores, &tamanhoAdministradores))
        return false;
    // These are pointers into the three buffers above, which must stay alive until the list has
    // been built.
    PSID contas[] = {reinterpret_cast<TOKEN_USER*>(usuario.data())->User.Sid, sistema, administradores};
    EXPLICIT_ACCESS_W acessos[3] = {};
    for (int i = 0; i < 3; ++i) {
        acessos[i].grfAccessPermissions = GENERIC_ALL;
        acessos[i].grfAccessMode = SET_ACCESS;
        acessos[i].grfInheritance = NO_INHERITANCE;
        acessos[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        acessos[i].Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        // With TRUSTEE_IS_SID this field carries a SID pointer instead of a name, hence the cast.
        acessos[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(contas[i]);
    }
    PACL lista = nullptr;
    // With no old list given, the new one holds these three entries and nothing else; it is
    // allocated for us and released by LocalFree below.
    if (SetEntriesInAclW(3, acessos, nullptr, &lista) != ERROR_SUCCESS)
        return false;
    std::wstring nome = QDir::toNativeSeparators(arquivo).toStdWString();
    // Protected: nothing inherited from the folder stays on the file.
    const DWORD r = SetNamedSecurityInfoW(nome.data(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, lista, nullptr);
    LocalFree(lista);
    return r == ERROR_SUCCESS;
#else
    return QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

// The path set by setArquivo wins, then the environment variable, then the user's config folder.
// The choice is made anew on each call, so setting an empty path brings the other two back.
QString Instalacao::arquivo()
{
    if (!g_arquivo.isEmpty())
        return g_arquivo;
    const QString env = qEnvironmentVariable("KORVANTO_INSTALACAO");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/korvanto/instalacao.ini";
}

void Instalacao::setArquivo(const QString& path) { g_arquivo = path; }

namespace {

// The text after "chave=" in the file, as written, trimmed: the settings
// reader splits a value with commas into a list, which no key here means.
std::optional<QString> valorComoEscrito(const QString& arquivo, const QString& chave)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // "A/B/C" is the name C in the group A/B; a key without a slash belongs to General.
    const qsizetype barra = chave.lastIndexOf(u'/');
    const QString grupo = barra < 0 ? QStringLiteral("General") : chave.left(barra);
    const QString nome = chave.mid(barra + 1);
    // Lines before the first heading count as General too.
    QString secao = QStringLiteral("General");
    std::optional<QString> achado;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Only the first "=" separates, so "X=a=b" gives "a=b". The group is compared without
        // regard to case, the name exactly.
        if (igual > 0 && secao.compare(grupo, Qt::CaseInsensitive) == 0 && linha.left(igual).trimmed() == nome)
            achado = linha.mid(igual + 1).trimmed();   // the last one, as the reader takes it
    }
    return achado;
}

} // namespace

QString Instalacao::valor(const QString& chave, const QString& padrao)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    const QVariant v = s.value(chave, padrao);
    // A stored "a, b" arrives here as a list. The raw line gives it back with its blank; joining
    // the parts, used only when no such line could be read, gives "a,b".
    if (v.typeId() == QMetaType::QStringList) {
        const std::optional<QString> escrito = valorComoEscrito(arquivo(), chave);
        return escrito ? *escrito : v.toStringList().join(u',');
    }
    return v.toString();
}

bool Instalacao::contem(const QString& chave)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    return s.contains(chave);
}

bool Instalacao::setValor(const QString& chave, const QString& valor)
{
    const QString path = arquivo();
    // Opening a file does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is made private before a value goes in: a secret is never
    // written into a file others may read.
    if (!QFileInfo::exists(path)) {
        // An empty file is created so that there is something to restrict before the value is
        // written.
        QFile novo(path);
        if (!novo.open(QIODevice::WriteOnly))
            return false;
    }
    if (!restringeAoDono(path))
        return false;
    {
        // The inner block ends the QSettings object before access is restricted again; sync writes
        // at once, so that status reports on this save.
        QSettings s(path, QSettings::IniFormat);
        s.setValue(chave, valor);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    // Saving may have replaced the file by a new one: restrict that too, or take
    // the value out again.
    if (!restringeAoDono(path)) {
        remove(chave);
        return false;
    }
    return true;
}

// Removing a key that is not there also succeeds. QSettings removes the keys below the given one
// as well, and an empty key would clear them all.
bool Instalacao::remove(const QString& chave)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    s.remove(chave);
    s.sync();
    return s.status() == QSettings::NoError;
}

CredencialAdmin credencialAdministrador()
{
    CredencialAdmin c;
    c.usuario = Instalacao::valor(chaves::UsuarioAdminBanco, chaves::UsuarioAdminBancoPadrao);
    // The administrator's password falls back to SENHA_BANCO and then to its default. A key stored
    // with an empty value counts as set and stops the fallback.
    c.senha = Instalacao::valor(chaves::SenhaAdminBanco,
                                Instalacao::valor(chaves::SenhaBanco, chaves::SenhaBancoPadrao));
    return c;
}

} // namespace platform
