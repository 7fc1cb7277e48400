#include "chequespagar.h"

#include "finance/receivables/tabulacao.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/gravavel.h"
#include "widgets/impressaotexto.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace finance::payables {
namespace {

const QString NOTA_CHEQUE = QStringLiteral("cheque");
constexpr int DISTANCIA_CHEQUES = 4300;
constexpr int CHEQUES_POR_FOLHA = 4;

const QString COLUNAS_CHEQUE =
    QStringLiteral("SELECT chq_cod, chq_portador, chq_valor, chq_cidade, chq_emissao, chq_predata FROM cheques_imp ");

Cheque chequeDaLinha(const core::Registros& r)
{
    return {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5)};
}

QList<Cheque> chequesDe(core::Registros r)
{
    QList<Cheque> l;
    for (; !r.eof(); r.proximo())
        l.append(chequeDaLinha(r));
    return l;
}

// The codes as bound markers of an IN list.
QString marcasCheque(qsizetype n)
{
    return n <= 0 ? QString() : QStringLiteral("?") + QStringLiteral(",?").repeated(n - 1);
}

// A dd/mm/yyyy text read as that date only (not the other forms LeData takes).
std::optional<QDate> dataDoCheque(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace

QList<Cheque> ChequesAImprimir(core::Conexao& cx)
{
    return chequesDe(cx.consulta(COLUNAS_CHEQUE + QStringLiteral("WHERE chq_impresso = 'N'")));
}

QList<Cheque> ChequesImpressos(core::Conexao& cx)
{
    return chequesDe(cx.consulta(COLUNAS_CHEQUE
                                 + QStringLiteral("WHERE chq_impresso = 'S' ORDER BY RIGHT(chq_emissao, 4), "
                                                  "SUBSTRING(chq_emissao, 4, 2), LEFT(chq_emissao, 2), chq_cod")));
}

QString GravaCheque(core::Conexao& cx, const Cheque& c)
{
    const QList<std::pair<const char*, std::pair<QString, const char*>>> campos {
        {"CHQ_PORTADOR", {c.portador, "Cheque ao Portador"}},
        {"CHQ_VALOR", {c.valor, "Valor"}},
        {"CHQ_CIDADE", {c.cidade, "Cidade"}},
        {"CHQ_EMISSAO", {c.emissao, "Dt. Emiss"}},
        {"CHQ_PREDATA", {c.predata, "Dt. Pré"}},
    };
    for (const auto& [coluna, valor] : campos)
        core::VerificaValorGravavel(QStringLiteral("CHEQUES_IMP"), QString::fromLatin1(coluna), valor.first,
                                    QString::fromUtf8(valor.second));
    return core::GravaComNovoCodigo(cx, QStringLiteral("cheques_imp"), QStringLiteral("chq_cod"),
                                    [&](const QString& codigo) {
                                        cx.executa(QStringLiteral("INSERT INTO cheques_imp (chq_cod, chq_portador, "
                                                                  "chq_valor, chq_cidade, chq_emissao, chq_predata, "
                                                                  "chq_impresso) VALUES (?, ?, ?, ?, ?, ?, 'N')"),
                                                   {codigo, c.portador, c.valor, c.cidade, c.emissao, c.predata});
                                    });
}

void ApagaCheque(core::Conexao& cx, const QString& codigo)
{
    cx.executa(QStringLiteral("DELETE FROM cheques_imp WHERE chq_cod = ?"), {codigo});
}

void VoltaChequeParaImpressao(core::Conexao& cx, const QString& codigo)
{
    cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'N' WHERE chq_cod = ?"), {codigo});
}

QString CompletaCheque(core::Conexao& cx, ColunaCheque coluna, const QString& texto)
{
    const QString limpo = QString(texto).remove(u'\'');
    if (limpo.isEmpty())
        return {};
    const QString nome = coluna == ColunaCheque::Portador ? QStringLiteral("chq_portador") : QStringLiteral("chq_cidade");
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM cheques_imp WHERE ") + nome
                        + QStringLiteral(" LIKE ?") + core::ClausulaEscape() + QStringLiteral(" LIMIT 1"),
                    {core::escapaLike(limpo) + QStringLiteral("%")});
    return r.eof() ? QString() : r.texto(0);
}

QString ExtensoCheque(const core::Decimal& valor)
{
    return QStringLiteral("### ") + core::ValorPorExtenso(valor).toUpper() + QStringLiteral(" ###");
}

QStringList LinhasExtensoCheque(const QString& extenso)
{
    // Each word carries the blank that follows it (the last one none).
    const QStringList partes = extenso.split(u' ');
    QStringList palavras;
    for (qsizetype i = 0; i < partes.size(); ++i)
        palavras << partes[i] + (i + 1 < partes.size() ? QStringLiteral(" ") : QString());
    QString primeira = palavras.value(0);
    qsizetype i = 1;
    for (; i < palavras.size() && (primeira + palavras[i]).size() < 70; ++i)
        primeira += palavras[i];
    return {primeira, palavras.mid(i).join(QString())};
}

QList<Cheque> ReservaCheques(core::Conexao& cx, const QStringList& codigos)
{
    QList<Cheque> reservados;
    if (codigos.isEmpty())
        return reservados;
    QVariantList valores;
    valores.reserve(codigos.size());
    for (const QString& c : codigos)
        valores << c;
    const QString lista = marcasCheque(codigos.size());
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            QHash<QString, Cheque> aguardando;
            for (core::Registros r = cx.consulta(COLUNAS_CHEQUE
                                                     + QStringLiteral("WHERE chq_impresso = 'N' AND chq_cod IN (")
                                                     + lista + QStringLiteral(") FOR UPDATE"),
                                                 valores);
                 !r.eof(); r.proximo())
                aguardando.insert(r.texto(0), chequeDaLinha(r));
            reservados.clear();
            if (aguardando.isEmpty())
                return;
            QVariantList tomados;
            for (const QString& c : codigos)
                if (const auto it = aguardando.constFind(c); it != aguardando.constEnd()) {
                    reservados.append(*it);
                    tomados << c;
                    aguardando.erase(it);
                }
            cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'S' WHERE chq_cod IN (")
                           + marcasCheque(tomados.size()) + QStringLiteral(")"),
                       tomados);
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
    return reservados;
}

void DevolveCheques(core::Conexao& cx, const QList<Cheque>& cheques)
{
    if (cheques.isEmpty())
        return;
    QVariantList valores;
    for (const Cheque& c : cheques)
        valores << c.codigo;
    cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'N' WHERE chq_cod IN (")
                   + marcasCheque(valores.size()) + QStringLiteral(")"),
               valores);
}

PosicaoCheque PosicoesDoCheque(core::Conexao& cx)
{
    auto posicoes = std::make_shared<QHash<QString, std::pair<QString, QString>>>();
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO WHERE TABU_NOTA = ?"),
             {NOTA_CHEQUE});
         !r.eof(); r.proximo())
        posicoes->insert(r.texto(0).trimmed().toUpper(), {r.texto(1), r.texto(2)});
    return [posicoes](const QString& campo) -> std::pair<QString, QString> {
        if (const auto it = posicoes->constFind(campo.toUpper()); it != posicoes->constEnd())
            return *it;
        const QString coluna = finance::ColunaTabulacao(NOTA_CHEQUE, campo);
        const QString linha = finance::LinhaTabulacao(NOTA_CHEQUE, campo);
        return {coluna, linha};
    };
}

QList<TextoCheque> TextosDosCheques(const QList<Cheque>& cheques, const PosicaoCheque& posicao,
                                    const std::function<void(const QString& campo)>& invalida)
{
    QSet<QString> ditas;
    const auto numero = [&](const QString& campo, const QString& texto) {
        const QString t = texto.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok)
            return n;
        if (!ditas.contains(campo)) {
            ditas.insert(campo);
            if (invalida)
                invalida(campo);
        }
        return 0;
    };
    QList<TextoCheque> textos;
    int pagina = 1;
    int deslocamento = 0;
    for (int i = 0; i < cheques.size(); ++i) {
        const Cheque& c = cheques[i];
        const core::Decimal valor = core::Decimal::le(c.valor).value_or(core::Decimal());
        const QStringList extenso = LinhasExtensoCheque(ExtensoCheque(valor));
        const QString emissao = c.emissao;
        const QList<std::pair<const char*, QString>> campos {
            {"VALOR", c.valor},
            {"EXTENSO1", extenso.value(0)},
            {"EXTENSO2", extenso.value(1)},
            {"PORTADOR", c.portador},
            {"CIDADE", c.cidade},
            {"DIA", emissao.left(2)},
            {"MESEXTENSO", core::NomeMes(emissao.mid(3, 2).toInt()).toUpper()},
            {"ANO", emissao.right(2)},
        };
        const auto poe = [&](const QString& campo, const QString& texto, double tamanho) {
            const auto [coluna, linha] = posicao(campo);
            const int x = numero(campo, coluna);
            const int y = numero(campo, linha);
            textos.append({pagina, x, y + deslocamento, tamanho, texto});
        };
        for (const auto& [campo, texto] : campos)
            poe(QString::fromLatin1(campo), texto, 10);
        if (dataDoCheque(c.predata))
            poe(QStringLiteral("PREDATA"), QStringLiteral("BOM PARA ") + c.predata.trimmed(), 12);
        deslocamento += DISTANCIA_CHEQUES;
        if ((i + 1) % CHEQUES_POR_FOLHA == 0) {
            deslocamento = 0;
            if (i + 1 < cheques.size())
                ++pagina;
        }
    }
    return textos;
}

bool ImprimeTextosCheques(const QString& impressora, const QList<TextoCheque>& textos, QString& erro)
{
    std::unique_ptr<core::TrabalhoImpressao> trabalho =
        core::canalTexto().inicia(impressora, QStringLiteral("Cheques"), erro);
    if (!trabalho)
        return false;
    core::FonteImpressao fonte;
    fonte.nome = QStringLiteral("TAHOMA");
    fonte.tamanho = 10;
    trabalho->defineFonte(fonte);
    int pagina = 1;
    for (const TextoCheque& t : textos) {
        for (; pagina < t.pagina; ++pagina)
            trabalho->novaPagina();
        if (t.tamanho != fonte.tamanho) {
            fonte.tamanho = t.tamanho;
            trabalho->defineFonte(fonte);
        }
        trabalho->texto(t.x, t.y, t.texto);
    }
    return trabalho->termina(erro);
}

core::Registros ChequesDoPeriodo(core::Conexao& cx, const QDate& inicio, const QDate& fim)
{
    return cx.consulta(
        QStringLiteral("SELECT chq_portador AS PORTADOR, chq_valor AS VALOR, chq_cidade AS CIDADE, chq_emissao AS "
                       "EMISSAO, chq_predata AS PREDATADO FROM cheques_imp WHERE STR_TO_DATE(chq_emissao, "
                       "'%d/%m/%Y') BETWEEN ? AND ? ORDER BY STR_TO_DATE(chq_emissao, '%d/%m/%Y') DESC, chq_cod"),
        {inicio.toString(QStringLiteral("yyyy-MM-dd")), fim.toString(QStringLiteral("yyyy-MM-dd"))});
}

} // namespace finance::payables
