/*
 * Reads and writes the older NF-e path's per-user registry values and works out the web-service
 * addresses for São Paulo and Paraná. An address is a host joined to a path: the host comes from
 * an installation setting with a built-in default, the path from a fixed table with one column per
 * state. The order of that table is also the order of the lists handed to callers.
 */
#include "registronfe.h"

#include "core/registro.h"
#include "core/sessao.h"
#include "platform/instalacao.h"

namespace nfe_legacy::transmission {
namespace {

// Where a service is: on the state's host, on the national one, or nowhere.
enum class Onde { Estado, Nacional, Nenhum };
// One web service: the registry value's name, the host it uses and its path on it for each state.
// Paths begin with a slash because they are appended to a host that has none at its end.
struct Servico {
    const char* valor;
    Onde onde;
    const char* caminhoSp;
    const char* caminhoPr;
};

// Layout 4.00 paths where the service has a 4.00 version (authorisation and
// its result, situation, voiding, events, status, taxpayer register); the
// national services keep theirs.
const Servico SERVICOS[] = {
    {"NfeAutorizacao", Onde::Estado, "/ws/nfeautorizacao4.asmx", "/nfe/NFeAutorizacao4"},
    {"NfeCancelamento", Onde::Nenhum, "", ""},
    {"NfeConsultaCadastro", Onde::Estado, "/ws/cadconsultacadastro4.asmx", "/nfe/CadConsultaCadastro4"},
    {"NfeConsultaDest", Onde::Nacional, "/NFeConsultaDest/NFeConsultaDest.asmx", "/NFeConsultaDest/NFeConsultaDest.asmx"},
    {"NfeConsultaDPEC", Onde::Nenhum, "", ""},
    {"NfeConsultaProtocolo", Onde::Estado, "/ws/nfeconsultaprotocolo4.asmx", "/nfe/NFeConsultaProtocolo4"},
    {"NfeDownloadNF", Onde::Nacional, "/NfeDownloadNF/NfeDownloadNF.asmx", "/NfeDownloadNF/NfeDownloadNF.asmx"},
    {"NfeInutilizacao", Onde::Estado, "/ws/nfeinutilizacao4.asmx", "/nfe/NFeInutilizacao4"},
    {"NfeManifestacao", Onde::Nenhum, "", ""},
    {"NfeRecepcao", Onde::Estado, "/ws/nfeautorizacao4.asmx", "/nfe/NFeAutorizacao4"},
    {"NfeRecepcaoDPEC", Onde::Nenhum, "", ""},
    {"NfeRecepcaoEvento", Onde::Estado, "/ws/nferecepcaoevento4.asmx", "/nfe/NFeRecepcaoEvento4"},
    {"NfeRetAutorizacao", Onde::Estado, "/ws/nferetautorizacao4.asmx", "/nfe/NFeRetAutorizacao4"},
    {"NfeRetRecepcao", Onde::Estado, "/ws/nferetautorizacao4.asmx", "/nfe/NFeRetAutorizacao4"},
    {"NfeStatusServico", Onde::Estado, "/ws/nfestatusservico4.asmx", "/nfe/NFeStatusServico4"},
};

// Default host for a place (a state, or AN for the national services) and an environment; the pair
// also forms the name of the setting that overrides it.
struct HostPadrao {
    const char* lugar;
    const char* ambiente;
    const char* host;
};
// The tax authorities' published hosts; each is an installation setting.
const HostPadrao HOSTS[] = {
    {"SP", "1", "https://nfe.fazenda.sp.gov.br"},
    {"SP", "2", "https://homologacao.nfe.fazenda.sp.gov.br"},
    {"PR", "1", "https://nfe.sefa.pr.gov.br"},
    {"PR", "2", "https://homologacao.nfe.sefa.pr.gov.br"},
    {"AN", "1", "https://www.nfe.fazenda.gov.br"},
    {"AN", "2", "https://hom.nfe.fazenda.gov.br"},
};

} // namespace

QString LeRegistroNfe(const char* nome)
{
    return core::LeRegistro(core::RaizRegistro::UsuarioAtual, QString::fromLatin1(registronfe::Chave),
                            QString::fromLatin1(nome));
}

void GravaRegistroNfe(const char* nome, const QString& valor)
{
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QString::fromLatin1(registronfe::Chave),
                        QString::fromLatin1(nome), valor);
}

QString VersaoProcessoNfe(const QString& doRegistro)
{
    // The limit applies to the text built here. The fixed prefix and its blank take 9 characters,
    // which leaves 11 for the version; the last trim removes a blank left at the cut.
    constexpr int maximo = 20;
    const QString gravada = doRegistro.trimmed();
    if (!gravada.isEmpty())
        return gravada;
    return (QStringLiteral("KORVANTO ") + core::sessao().VERSAO_SISTEMA.trimmed()).trimmed().left(maximo).trimmed();
}

// The pointers refer to string literals of the constant table, so they stay valid for the whole
// run and callers must not free them.
QList<const char*> ValoresServicosWeb()
{
    QList<const char*> l;
    for (const Servico& s : SERVICOS)
        l << s.valor;
    return l;
}

QString ChaveHostServicos(const QString& uf, const QString& ambiente)
{
    // State SP and environment 2 give NFE_LEGADO_HOST_SP_2.
    return QStringLiteral("NFE_LEGADO_HOST_%1_%2").arg(uf, ambiente);
}

QString HostServicos(const QString& uf, const QString& ambiente)
{
    // The comparison is exact, so a lower-case state finds nothing and gets an empty text, without
    // its setting being read.
    for (const HostPadrao& h : HOSTS)
        if (uf == QLatin1String(h.lugar) && ambiente == QLatin1String(h.ambiente)) {
            QString host = platform::Instalacao::valor(ChaveHostServicos(uf, ambiente), QString::fromLatin1(h.host))
                               .trimmed();
            // The paths start with a slash, so trailing ones in a configured host are all removed
            // to avoid a double slash in the address.
            while (host.endsWith(u'/'))
                host.chop(1);
            return host;
        }
    return {};
}

QList<EnderecoServico> EnderecosServicosWeb(const QString& uf, const QString& ambiente)
{
    QList<EnderecoServico> l;
    // From here on the state is SP or PR, which lets the path choice below treat whatever is not
    // SP as PR.
    if ((uf != u"SP" && uf != u"PR") || (ambiente != u"1" && ambiente != u"2"))
        return l;
    const QString estado = HostServicos(uf, ambiente);
    const QString nacional = HostServicos(QStringLiteral("AN"), ambiente);
    for (const Servico& s : SERVICOS) {
        const QString caminho = QString::fromLatin1(uf == u"SP" ? s.caminhoSp : s.caminhoPr);
        // Stays empty for a service marked Nenhum, which is still listed, so the result lines up
        // entry by entry with ValoresServicosWeb.
        QString endereco;
        if (s.onde == Onde::Estado)
            endereco = estado + caminho;
        else if (s.onde == Onde::Nacional)
            endereco = nacional + caminho;
        l.append({QString::fromLatin1(s.valor), endereco});
    }
    return l;
}

} // namespace nfe_legacy::transmission
