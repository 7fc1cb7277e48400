/*
 * Reads and writes text values by key and name through QSettings, on the Windows registry or,
 * elsewhere, on a text file with a custom format. GravaRegistro and LeRegistro both open the store
 * anew through abreRegistro, which places them inside the key. For the file, QSettings calls
 * leArquivoRegistro and gravaArquivo, which must stay inverse to each other. The file path is the
 * only state kept between calls.
 */
#include "registro.h"

#include "platform/interaction.h"

#include <QIODevice>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace core {
namespace {

QString g_arquivo;

#ifndef Q_OS_WIN
// The stand-in file keeps each value's type, as the registry does:
//   [HKEY_CURRENT_USER\nfe]
//   "NOME"="text"          a string, with \\ \" \n \r \0 escaped
//   "CONTADOR"=dword:0000002a
//   "DADOS"=hex:01,ff

const QString kRaiz = QStringLiteral("HKEY_CURRENT_USER");

// Quotes and backslashes are escaped so that leAspas finds the true end of the text, and line
// breaks because the reader splits the file into lines before it unquotes.
QString escapa(const QString& texto)
{
    QString out;
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case 0: out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads a quoted text starting at texto[i] == '"'; i ends after the closing quote.
bool leAspas(const QString& texto, qsizetype& i, QString& out)
{
    if (i >= texto.size() || texto[i] != '"')
        return false;
    for (++i; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < texto.size()) {
            const QChar n = texto[++i];
            // Any other escaped character stands for itself, which covers the backslash and the
            // quote.
            out += n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n == '0' ? QChar(0) : n;
        } else {
            out += c;
        }
    }
    // The closing quote is missing. Callers drop the entry, as out may already hold part of the
    // text.
    return false;
}

// Lines that are neither a section nor a well-formed value are skipped, the heading line among
// them, so one bad entry does not lose the others.
bool leArquivoRegistro(QIODevice& device, QSettings::SettingsMap& mapa)
{
    QString grupo;
    const QString texto = QString::fromUtf8(device.readAll());
    for (QString linha : texto.split('\n')) {
        linha = linha.trimmed();
        if (linha.startsWith('[') && linha.endsWith(']')) {
            grupo = linha.mid(1, linha.size() - 2);
            // QSettings separates groups with slashes: the section
            // HKEY_CURRENT_USER\nfe\certificado becomes nfe/certificado, and its value NOME gets
            // the key nfe/certificado/NOME.
            if (grupo.startsWith(kRaiz + "\\"))
                grupo = grupo.mid(kRaiz.size() + 1);
            grupo.replace('\\', '/');
            continue;
        }
        qsizetype i = 0;
        QString nome;
        if (!leAspas(linha, i, nome) || i >= linha.size() || linha[i] != '=')
            continue;
        const QString valor = linha.mid(i + 1);
        const QString chave = grupo.isEmpty() ? nome : grupo + "/" + nome;
        if (valor.startsWith('"')) {
            qsizetype j = 0;
            QString s;
            if (leAspas(valor, j, s))
                mapa.insert(chave, s);
        } else if (valor.startsWith("dword:")) {
            bool ok = false;
            const uint n = valor.mid(6).toUInt(&ok, 16);
            if (ok)
                mapa.insert(chave, n);
        } else if (valor.startsWith("hex:")) {
            mapa.insert(chave, QByteArray::fromHex(valor.mid(4).remove(',').toLatin1()));
        }
    }
    return true;
}

bool gravaArquivo(QIODevice& device, const QSettings::SettingsMap& mapa)
{
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\n");
    // A mark meant to differ from real groups, so that the first entry opens its section even when
    // its group is empty.
    QString grupoAtual = QStringLiteral("\x01");
    for (auto it = mapa.cbegin(); it != mapa.cend(); ++it) {
        const qsizetype corte = it.key().lastIndexOf('/');
        const QString grupo = corte < 0 ? QString() : it.key().left(corte);
        const QString nome = it.key().mid(corte + 1);
        // The map is sorted by whole key, so a group may come back after a subgroup: a/b, a/c/d,
        // a/e opens section a twice. The reader accepts this, as each section only sets the
        // current group.
        if (grupo != grupoAtual) {
            grupoAtual = grupo;
            QString secao = kRaiz;
            if (!grupo.isEmpty())
                secao += "\\" + QString(grupo).replace('/', '\\');
            out += "\n[" + secao + "]\n";
        }
        out += '"' + escapa(nome) + "\"=";
        const QVariant& v = it.value();
        // The type of the variant picks the notation, which lets the reader give back text, number
        // or bytes and LeRegistro tell text from the rest.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            out += QStringLiteral("dword:%1").arg(quint32(v.toULongLong()), 8, 16, QChar('0'));
            break;
        case QMetaType::QByteArray: {
            const QByteArray hex = v.toByteArray().toHex(',');
            out += "hex:" + QString::fromLatin1(hex);
            break;
        }
        default:
            out += '"' + escapa(v.toString()) + '"';
        }
        out += '\n';
    }
    const QByteArray bytes = out.toUtf8();
    // A short write counts as a failure, which QSettings needs to know to set its error status.
    return device.write(bytes) == bytes.size();
}

QSettings::Format formato()
{
    // Registered once: each call would take another of the limited custom formats Qt offers.
    static const QSettings::Format f = QSettings::registerFormat(QStringLiteral("reg"), leArquivoRegistro, gravaArquivo);
    return f;
}
#endif

QString grupoDe(const QString& chave)
{
    QString g = chave;
    g.replace('\\', '/');
    while (g.startsWith('/'))
        g.remove(0, 1);
    while (g.endsWith('/'))
        g.chop(1);
    return g;
}

// The root is not looked at, since the enum has a single value. Names used on the result are
// relative to the key.
std::unique_ptr<QSettings> abreRegistro(RaizRegistro, const QString& chave)
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>("HKEY_CURRENT_USER\\" + QString(chave).replace('/', '\\'),
                                       QSettings::NativeFormat);
#else
    auto s = std::make_unique<QSettings>(arquivoRegistro(), formato());
    if (const QString g = grupoDe(chave); !g.isEmpty())
        s->beginGroup(g);
    return s;
#endif
}

} // namespace

QString arquivoRegistro()
{
    if (!g_arquivo.isEmpty())
        return g_arquivo;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/korvanto/registro.reg";
}

// The path is read at each opening, so a change applies from the next read or write.
void setArquivoRegistro(const QString& caminho) { g_arquivo = caminho; }

QString GravaRegistro(RaizRegistro raiz, const QString& chave, const QString& nome, const QString& valor)
{
    bool gravou = false;
    // QSettings would take a slash in the name as a subgroup, storing the value under another key.
    if (!nome.isEmpty() && !nome.contains('/') && !nome.contains('\\')) {
        auto s = abreRegistro(raiz, chave);
        s->setValue(nome, valor);
        // Forces the write now; otherwise it could happen after the status is read, and a failure
        // would go unreported.
        s->sync();
        gravou = s->status() == QSettings::NoError;
    }
    if (!gravou)
        platform::aviso(nullptr,
                        QObject::tr("Não foi possível gravar o valor \"%1\" da chave \"%2\" no registro.")
                            .arg(nome, chave),
                        platform::Icon::Critical);
    return {};
}

QString LeRegistro(RaizRegistro raiz, const QString& chave, const QString& nome)
{
    if (nome.isEmpty())
        return {};
    const QVariant v = abreRegistro(raiz, chave)->value(nome);
    // A missing value comes as an invalid variant and leaves here too.
    if (v.typeId() != QMetaType::QString)
        return {};
    QString texto = v.toString();
    if (const qsizetype zero = texto.indexOf(QChar(0)); zero >= 0)
        texto.truncate(zero);
    return texto;
}

} // namespace core
