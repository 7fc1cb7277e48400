/*
 * Carries note files from an older folder into the issuer's month folders, one period folder at a
 * time, and runs to its end only once per installation. The setting CONF_NFE_ORGANIZA_DIRETORIOS
 * is read first and written last, so a return in between leaves the copy to be tried again. The
 * two window methods at the end drive it and share m_pastasCriadas: CriaPastasNFe must run first,
 * because OrganizaArquivosNFe does nothing until that flag is true.
 */
#include "organizacaonfe.h"

#include "abatransmissao.h"
#include "pastasnfe.h"

#include "core/arquivos.h"
#include "core/configura.h"
#include "widgets/espera.h"
#include "core/insertupdate.h"
#include "core/registro.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace nfe::transmission {

namespace {

using platform::Icon;

// Closes the wait message however the pass ends.
struct FechaAoSair {
    ~FechaAoSair() { core::FechaEspera(); }
};

// A file that cannot be opened counts as different, so the caller goes on to copy it. Equal sizes
// are required before any reading, which keeps both files in step: 150000 bytes are compared as
// 65536, 65536 and 18928.
bool mesmoConteudo(const QString& a, const QString& b)
{
    QFile fa(core::caminhoLocal(a)), fb(core::caminhoLocal(b));
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

void OrganizaArquivosNFe(const QString& cnpj)
{
    if (core::LeConfiguracaoGeral(QStringLiteral("CONF_NFE_ORGANIZA_DIRETORIOS")) == QLatin1String("S"))
        return;
    QString principal = core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"),
                                         QStringLiteral("PathPrincipal"));
    // Leaves no doubled separator when the subfolder is appended; a value made only of separators
    // ends up empty and stops the run below.
    while (principal.endsWith(u'\\') || principal.endsWith(u'/'))
        principal.chop(1);
    if (principal.isEmpty())
        return;   // the older path was never used here
    const QString origem = principal + QStringLiteral("\\nfe\\arquivos\\procNFe");
    if (core::PastaExiste(origem).isEmpty())
        return;

    const QString c = CnpjDaPasta(cnpj);
    if (!CnpjDaPastaValido(c)) {
        platform::aviso(nullptr, QObject::tr("CNPJ Inválido, verifique !"), Icon::Critical);
        return;
    }
    const QString raiz = RaizNFe();
    if (!RaizNFeValida(raiz)) {
        platform::aviso(nullptr, QObject::tr("DIRETÓRIO PADRÃO NFE-APP inválido, verifique !\n%1").arg(raiz),
                        Icon::Critical);
        return;
    }

    QString mensagem = QObject::tr("Organizando arquivos NF-e");
    core::MostraEspera(mensagem);
    // Declared right after the message is shown, so the return inside the loop closes it too.
    FechaAoSair fecha;

    const QString emitente = core::PastaExiste(raiz).isEmpty() ? QString() : PastaEmitenteNFe(raiz, c);
    const QStringList periodos = QDir(core::caminhoLocal(origem))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& periodo : periodos) {
        if (emitente.isEmpty())
            break;
        // Names read from the disk are joined to the target only when they are plain names.
        if (platform::nomeBaseSeguro(periodo) != periodo || periodo.isEmpty())
            continue;
        const QString destino = emitente + QStringLiteral("assinados\\") + periodo;
        if (core::PastaExiste(destino).isEmpty() && !QDir().mkpath(platform::caminho(destino))) {
            platform::aviso(nullptr, QObject::tr("Não foi possível criar a pasta %1, verifique !").arg(destino),
                            Icon::Critical);
            return;   // the setting stays unset: the next opening tries again
        }
        const QString pasta = origem + u'\\' + periodo;
        QStringList nomes;
        int quantidade = 0;
        core::ListaArquivos(pasta + QStringLiteral("\\*.*"), nomes, quantidade);
        for (int i = 0; i < quantidade; ++i) {
            const QString& nome = nomes[i];
            // The names start with the access key: state (2 digits), year and month (4), then the
            // CNPJ (14). For 35240112345678000195... mid(6, 14) gives 12345678000195. A CNPJ
            // shorter than 14 digits therefore matches no file.
            if (platform::nomeBaseSeguro(nome) != nome || nome.size() < 20 || nome.mid(6, 14) != c)
                continue;
            const QString de = pasta + u'\\' + nome;
            const QString para = destino + u'\\' + nome;
            if (!core::ArquivoExiste(para).isEmpty() && mesmoConteudo(de, para))
                continue;
            core::CopiaArquivo(de, para);
        }
    }

    core::AdicionaCampoValor(QStringLiteral("CONF_NFE_ORGANIZA_DIRETORIOS"), QStringLiteral("S"));
    core::ExecutaUpdate(QStringLiteral("CONFIGURA"), QString());
}

void LadoTransmissaoNFe::CriaPastasNFe(const QString& cnpj) { m_pastasCriadas = transmission::CriaPastasNFe(cnpj); }

// The namespace prefix in the call is needed: without it the name would resolve to this method,
// which would call itself.
void LadoTransmissaoNFe::OrganizaArquivosNFe(const QString& cnpj)
{
    // The tree could not be made (its message was shown): nothing is organised into it.
    if (m_pastasCriadas)
        transmission::OrganizaArquivosNFe(cnpj);
}

} // namespace nfe::transmission
