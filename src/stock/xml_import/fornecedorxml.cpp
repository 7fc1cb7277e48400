// The supplier of an imported note: the note's emitter found in the supplier
// register by CNPJ, or registered (or brought up to date) from the note, or
// picked by the operator, whose CNPJ may then take the note's.
#include "abaimportacao.h"

#include "internoxml.h"
#include "nosxml.h"

#include "stock/frmacertoestoque.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/filtros.h"
#include "core/mascara.h"
#include "platform/relogio.h"
#include "registers/frmcadforn.h"
#include "widgets/formularios.h"
#include "widgets/perguntas.h"
#include "widgets/pesquisasprontas.h"

#include <QLabel>
#include <QLineEdit>

namespace stock::xml_import {
namespace {

using platform::Button;
using platform::Icon;
using namespace interno;

// Fourteen digits with the CNPJ punctuation. FORCNPJ is written in this form while the note's CNPJ
// may not be, which is why comparisons go through cnpjComparado.
const QString FORN_MASCARA_CNPJ = QStringLiteral("@@.@@@.@@@/@@@@-@@");
const QString FORN_ERRO_EMITENTE = QStringLiteral("Erro ao carregar o emitente da nota");
const QString FORN_CANCELADA = QStringLiteral("Importação cancelada");
// Searched for in FOROBS before being added, so a second update does not repeat it. Changing the
// text would add the new line to suppliers already marked.
const QString FORN_MARCA_OBS = QStringLiteral("Fornecedor com nota fiscal eletrônica");

QString fornChave(const AbaImportacao& a) { return LimpaTextoXml(a.TxtImpNumNota->text()).trimmed(); }

// The path of the note's row named "emit"; empty when there is none.
QString fornPrefixoEmitente(const QString& chave)
{
    // IMPORTA_NFE_TEMP holds the note as rows of XML nodes, kept apart by note and terminal. The
    // path returned here is the prefix by which fornEmitente picks the emitter's nodes.
    const core::Registros r = banco().consulta(
        QStringLiteral("SELECT INFET_Arvore FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ? "
                       "AND INFET_NomeNo = 'emit' ORDER BY INFET_Id LIMIT 1"),
        {chave, core::NomeComputador()});
    return r.vazio() ? QString() : r.texto(0);
}

// The emitter's elements by name (the last one read wins).
QHash<QString, QString> fornEmitente(const QString& chave, const QString& prefixo)
{
    // Nested nodes such as those of the address come along, because their path begins with the
    // emitter's. The match uses LEFT and not LIKE, so an underscore in a path is no wildcard. An
    // empty prefix would match all the note's rows, so it has to be ruled out beforehand.
    QHash<QString, QString> v;
    core::Registros r = banco().consulta(
        QStringLiteral("SELECT INFET_NomeNo, INFET_TextoNo FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND "
                       "INFET_TERMINAL = ? AND LEFT(INFET_Arvore, ?) = ? ORDER BY INFET_Id"),
        {chave, core::NomeComputador(), int(prefixo.size()), prefixo});
    for (; !r.eof(); r.proximo())
        v.insert(r.texto(0), r.texto(1));
    return v;
}

// A supplier row as text, in the column order shared by the SELECTs that feed fornDaLinha.
struct FornRegistrado {
    QString codigo, nome, cnpj, obs;
};

// Reads by position: a SELECT with FORCOD, FORNOM, FORCNPJ and FOROBS in another order would mix
// up the fields without an error.
FornRegistrado fornDaLinha(const core::Registros& r)
{
    return {r.texto(0), r.texto(1), r.texto(2), r.texto(3)};
}

// The first supplier whose CNPJ is this one, by its digits as a number.
std::optional<FornRegistrado> fornPorCnpj(const QString& cnpj)
{
    // Without a comparable CNPJ there is no search at all, so an empty one cannot pick a supplier
    // registered without CNPJ.
    const QString comparado = cnpjComparado(cnpj);
    if (comparado.isEmpty())
        return std::nullopt;
    // Duplicates of one CNPJ resolve to the lowest FORCOD, so repeated imports settle on the same
    // supplier.
    const core::Registros r = banco().consulta(
        QStringLiteral("SELECT FORCOD, FORNOM, FORCNPJ, FOROBS FROM FORNECEDORES WHERE ")
            + cnpjColunaComparada(QStringLiteral("FORCNPJ")) + QStringLiteral(" = ? ORDER BY FORCOD LIMIT 1"),
        {comparado});
    if (r.vazio())
        return std::nullopt;
    return fornDaLinha(r);
}

std::optional<FornRegistrado> fornPorCodigo(const QString& codigo)
{
    const core::Registros r = banco().consulta(
        QStringLiteral("SELECT FORCOD, FORNOM, FORCNPJ, FOROBS FROM FORNECEDORES WHERE FORCOD = ?"), {codigo});
    if (r.vazio())
        return std::nullopt;
    return fornDaLinha(r);
}

QString fornCorta(const QString& texto, int tamanho) { return texto.left(tamanho); }

// The register shown on a supplier for the operator to check.
void fornMostraCadastro(AbaImportacao& a, const QString& codigo)
{
    core::abreFormularioProtegidoCom(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES"), &a.form,
                                     [&](QDialog* f) {
                                         if (auto* cad = qobject_cast<registers::FrmCadForn*>(f))
                                             cad->carrega_cadastro = codigo;
                                     });
}

// The phone as stored: its digits, zeros on the left to ten, the last ten.
QString fornTelefone(const QString& fone)
{
    QString d = core::Digitos(fone);
    // Eight digits such as 33334444 become (00)3333-4444, and 551133334444 loses its country code
    // and becomes (11)3333-4444. An empty phone is stored as (00)0000-0000.
    if (d.size() < 10)
        d = QString(10 - d.size(), QLatin1Char('0')) + d;
    return core::FormataArroba(d.right(10), QStringLiteral("(@@)@@@@-@@@@"));
}

} // namespace

// Returns true once the supplier is in the tab's boxes, which happens at one place: the search by
// CNPJ at the top of the loop. Registering a supplier, or giving one the note's CNPJ, just
// prepares the data and goes round again to be found there. False means the import must stop.
bool LadoImportacaoXml::LocalizaFornecedorXml(AbaImportacao& a)
{
    const QString chave = fornChave(a);
    // 1.
    const QString prefixo = fornPrefixoEmitente(chave);
    // Checked once before the loop, since the prefix stays the same in all rounds and fornEmitente
    // cannot work with an empty one.
    if (prefixo.isEmpty()) {
        mensagem(&a.form, FORN_ERRO_EMITENTE, Icon::Critical);
        return false;
    }
    for (;;) {
        // 2.
        AvancaProgressoImportacao(a, 9, 1, QStringLiteral("Fornecedor"));
        // 3. The emitter's CNPJ; an emitter with a CPF cannot be settled by
        // CNPJ: nothing is registered.
        const QString cnpjNota = fornEmitente(chave, prefixo).value(QStringLiteral("CNPJ"));
        if (cnpjComparado(cnpjNota).isEmpty()) {
            mensagem(&a.form, QStringLiteral("Emitente da nota sem CNPJ: cadastre o fornecedor e importe novamente."),
                     Icon::Critical);
            return false;
        }
        // This also catches a supplier registered or corrected in an earlier round.
        if (const auto achado = fornPorCnpj(cnpjNota)) {
            a.LBLnfeCNPJ->setText(core::FormataArroba(core::Digitos(achado->cnpj), FORN_MASCARA_CNPJ));
            a.LBLnfeRazao->setText(achado->nome);
            // The package lookups use this box as the supplier part of their key.
            a.TxtImpCodForn->setText(achado->codigo);
            AvancaProgressoImportacao(a, 9, 9, QStringLiteral("Fornecedor"));
            return true;
        }
        // 4.
        const QString opcao = core::Pergunta3Opcoes(QStringLiteral("CADASTRAR"), QStringLiteral("PESQUISAR"),
                                                    QStringLiteral("CANCELAR"),
                                                    QStringLiteral("Fornecedor não localizado, o que deseja fazer ?"),
                                                    QStringLiteral("8000"), QStringLiteral("3000"));
        // The answer is the button's position as text: 1 registers, 2 searches, and whatever else
        // comes back counts as cancel.
        if (opcao == QLatin1String("1")) {
            // 6.
            if (CadastraFornecedorXml(a))
                return false;
            // CadastraFornecedorXml returns true for stop, the reverse of this method's own
            // result. After false the search runs again, and the question returns if the supplier
            // is still not found, for example after a refused update.
            continue;
        }
        if (opcao != QLatin1String("2"))
            return false;   // 5.
        // 7.
        QString escolhido;
        // Stays in the search until a supplier is picked or the operator gives up.
        for (;;) {
            escolhido = core::PesquisaFornecedor();
            if (!escolhido.isEmpty())
                break;
            if (!pergunta(&a.form, QStringLiteral("Fornecedor não selecionado, deseja pesquisar novamente ?"),
                          Button::Yes)) {
                mensagem(&a.form, FORN_CANCELADA, Icon::Critical);
                return false;
            }
        }
        // 8.
        const auto pesquisado = fornPorCodigo(escolhido);
        const QString cnpjAtual = fornEmitente(chave, prefixo).value(QStringLiteral("CNPJ"));
        if (cnpjAtual.isEmpty()) {
            mensagem(&a.form, FORN_ERRO_EMITENTE, Icon::Critical);
            return false;
        }
        // A picked code that finds no supplier is treated like a supplier without CNPJ.
        const QString cnpjFornecedor = pesquisado ? pesquisado->cnpj : QString();
        // The picked supplier already has the note's CNPJ, so the next round finds it. Two empty
        // CNPJs do not count as equal.
        if (!cnpjComparado(cnpjFornecedor).isEmpty() && cnpjComparado(cnpjFornecedor) == cnpjComparado(cnpjAtual))
            continue;
        // 9.
        if (!pergunta(&a.form,
                      QStringLiteral("O fornecedor pesquisado tem em seu cadastro o CNPJ: ")
                          + core::FormataArroba(core::Digitos(cnpjFornecedor), FORN_MASCARA_CNPJ)
                          + QStringLiteral(" que difere do CNPJ: ")
                          + core::FormataArroba(core::Digitos(cnpjAtual), FORN_MASCARA_CNPJ)
                          + QStringLiteral(" do emitente da NFE, deseja aplicar esse CNPJ e verificar o cadastro "
                                           "desse fornecedor ?"),
                      Button::No)) {
            mensagem(&a.form, FORN_CANCELADA, Icon::Critical);
            return false;
        }
        // 10.
        banco().executa(QStringLiteral("UPDATE FORNECEDORES SET FORCNPJ = ? WHERE FORCOD = ?"),
                        {core::FormataArroba(core::Digitos(cnpjAtual), FORN_MASCARA_CNPJ), escolhido});
        // The CNPJ is already written when the register opens, and the next round finds the
        // supplier by it.
        fornMostraCadastro(a, escolhido);
    }
}

// True tells the caller to stop and comes from one case: the emitter is the firm itself. False
// covers a new supplier, an updated one, one already up to date and a refused update. The note
// must have an emitter node, which LocalizaFornecedorXml checks beforehand.
bool LadoImportacaoXml::CadastraFornecedorXml(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    const QString chave = fornChave(a);
    const QString prefixo = fornPrefixoEmitente(chave);
    // 3 (read first: the lookups need the emitter's CNPJ and name).
    const QHash<QString, QString> e = fornEmitente(chave, prefixo);
    // An element missing from the note reads as empty text, so optional tags need no test of their
    // own.
    const auto tag = [&e](const char* nome) { return e.value(QString::fromLatin1(nome)).trimmed(); };
    // 1. By CNPJ, then by the legal name, a supplier of that name counting
    // only while its CNPJ is empty (one with another CNPJ is another firm).
    std::optional<FornRegistrado> achado = fornPorCnpj(tag("CNPJ"));
    AvancaProgressoImportacao(a, 9, 2, QStringLiteral("Fornecedor"));
    if (!achado) {
        // BINARY makes the name match exact, with case and accents counting.
        core::Registros r = cx.consulta(QStringLiteral("SELECT FORCOD, FORNOM, FORCNPJ, FOROBS FROM FORNECEDORES "
                                                       "WHERE BINARY FORNOM = ? ORDER BY FORCOD"),
                                        {tag("xNome")});
        // Takes the lowest code of that name whose CNPJ field has no digits. The digit test
        // matters for an incomplete CNPJ: it may not be comparable, but it is not empty either.
        for (; !r.eof(); r.proximo())
            if (cnpjComparado(r.texto(2)).isEmpty() && core::Digitos(r.texto(2)).isEmpty()) {
                achado = fornDaLinha(r);
                break;
            }
    }
    AvancaProgressoImportacao(a, 9, 4, QStringLiteral("Fornecedor"));
    // 2.
    AvancaProgressoImportacao(a, 9, 5, QStringLiteral("Fornecedor"));
    // 3.
    AvancaProgressoImportacao(a, 9, 6, QStringLiteral("Fornecedor"));
    // Nothing has been written yet, so leaving here changes no supplier. The first test keeps a
    // note without CNPJ from matching a firm without one.
    if (!tag("CNPJ").isEmpty() && cnpjComparado(tag("CNPJ")) == cnpjComparado(a.form.lblEmitenteCnpj->text())) {
        mensagem(&a.form, QStringLiteral("Não é possível importar NF-e de entrada com o mesmo CNPJ da empresa."),
                 Icon::Critical, QStringLiteral("Erro!"));
        return true;
    }
    // 4.
    AvancaProgressoImportacao(a, 9, 7, QStringLiteral("Fornecedor"));
    // Trade name followed by the legal name in brackets: Casa Sul and Casa Sul Ltda give Casa
    // Sul(Casa Sul Ltda). Without a trade name just the bracketed part remains.
    const QString nomeNota = tag("xFant") + QLatin1Char('(') + tag("xNome") + QLatin1Char(')');
    const QString cnpj = core::FormataArroba(core::Digitos(tag("CNPJ")), FORN_MASCARA_CNPJ);
    const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));
    // The columns a new and an updated supplier share.
    const QStringList colunas {QStringLiteral("FOREND"), QStringLiteral("FORBAI"), QStringLiteral("FORCID"),
                               QStringLiteral("FORUF"),  QStringLiteral("FORCEP"), QStringLiteral("FORCNPJ"),
                               QStringLiteral("FORIE"),  QStringLiteral("FORDTCAD"), QStringLiteral("FORSTATUS")};
    // Must follow colunas one for one, nine of each. As both branches use these values, an update
    // also resets FORDTCAD to today and FORSTATUS to A. Street and number are joined before the
    // cut to 100, as in Rua Sul,10.
    const QVariantList valores {fornCorta(tag("xLgr") + QLatin1Char(',') + tag("nro"), 100),
                                fornCorta(tag("xBairro"), 100),
                                fornCorta(tag("xMun"), 100),
                                fornCorta(tag("UF"), 100),
                                fornCorta(core::FormataArroba(core::Digitos(tag("CEP")), QStringLiteral("@@.@@@-@@@")),
                                          10),
                                cnpj,
                                fornCorta(tag("IE"), 15),
                                hoje,
                                QStringLiteral("A")};
    if (!achado) {
        // 5 and 6.
        AvancaProgressoImportacao(a, 9, 8, QStringLiteral("Fornecedor"));
        // GravaComNovoCodigo hands the new code to the lambda, so the INSERT has to use novo; the
        // code it returns then opens the register.
        const QString codigo = core::GravaComNovoCodigo(
            cx, QStringLiteral("FORNECEDORES"), QStringLiteral("FORCOD"), [&](const QString& novo) {
                QStringList todas {QStringLiteral("FORCOD"), QStringLiteral("FORNOM"), QStringLiteral("FOROBS"),
                                   QStringLiteral("FORTEL1"), QStringLiteral("FORCONT"), QStringLiteral("FORFAX"),
                                   QStringLiteral("FORMAIL"), QStringLiteral("FORTEL2")};
                todas += colunas;
                // Eight values for the eight columns above, then the shared nine. The placeholders
                // are counted from todas, so a column added without its value leaves the statement
                // one parameter short.
                QVariantList v {novo,
                                fornCorta(nomeNota, 100),
                                QStringLiteral("Fornecedor salvo pela importação de XML."),
                                fornTelefone(tag("fone")),
                                QString(), QString(), QString(), QString()};
                v += valores;
                cx.executa(QStringLiteral("INSERT INTO FORNECEDORES (") + todas.join(QStringLiteral(", "))
                               + QStringLiteral(") VALUES (") + QStringList(todas.size(), QStringLiteral("?")).join(
                                   QStringLiteral(", "))
                               + QLatin1Char(')'),
                           v);
            });
        fornMostraCadastro(a, codigo);
    } else {
        AvancaProgressoImportacao(a, 9, 8, QStringLiteral("Fornecedor"));
        // 7.
        const QString nome = achado->nome;
        // The name is up to date if it equals the note's, or if it is an earlier name, a bar, a
        // space and the note's. With Sul as the earlier name the bar is at 3, left(4) keeps Sul
        // and the bar, and the rebuilt text equals the whole name.
        const int barra = nome.indexOf(QStringLiteral("| "));
        const bool nomeEmDia = nome == nomeNota
                               || (barra >= 0 && nome == nome.left(barra + 1) + QLatin1Char(' ') + nomeNota);
        const bool emDia = cnpjComparado(achado->cnpj) == cnpjComparado(tag("CNPJ")) && nomeEmDia;
        // The question comes only when the CNPJ or the name differs. It proposes No, since a Yes
        // overwrites the address and the state registration as well.
        if (!emDia
            && pergunta(&a.form,
                        QStringLiteral("Deseja atualizar os dados do fornecedor ") + achado->codigo
                            + QStringLiteral(" - ") + nome + QStringLiteral("?\r\nObs. Atualizando todos os dados, "
                                                                            "inclusive o nome, poderão ser alterados."),
                        Button::No)) {
            // The marker line kept whole: an old text too long for the
            // column gives way to it.
            QString obs = achado->obs;
            if (!obs.contains(FORN_MARCA_OBS)) {
                // The marker with its line break and spaces takes 41 characters, so up to 159 of
                // the old text remain and the whole fits in 200.
                const QString marca = QStringLiteral("\r\n ") + FORN_MARCA_OBS + QLatin1Char(' ');
                obs = obs.left(200 - marca.size()) + marca;
            }
            QStringList sets {QStringLiteral("FORNOM = ?"), QStringLiteral("FOROBS = ?")};
            // The old name stays in front of the bar, which is the form nomeEmDia recognises.
            QVariantList v {fornCorta(nome + QStringLiteral("| ") + nomeNota, 100), obs};
            for (const QString& c : colunas)
                sets << c + QStringLiteral(" = ?");
            v += valores;
            // The code goes last, for the WHERE placeholder that follows the SET ones.
            v << achado->codigo;
            cx.executa(QStringLiteral("UPDATE FORNECEDORES SET ") + sets.join(QStringLiteral(", "))
                           + QStringLiteral(" WHERE FORCOD = ?"),
                       v);
        }
    }
    // 8.
    AvancaProgressoImportacao(a, 9, 9, QStringLiteral("Fornecedor"));
    return false;
}

} // namespace stock::xml_import
