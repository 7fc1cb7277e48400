/*
 * Prepares database rows for tests of the older NF-e window and drives that window as an operator
 * would. The fixture builds on the item-entry fixture, whose firm 1, customer 7 and products the
 * stored notes refer to. Static helpers insert notes, items and installments tied together by the
 * text that codigo builds, and others read tables and grids back as lists of text for comparison.
 * The remaining steps open, mark and save notes through clicks, with each expected dialog scripted
 * before the click that raises it. A separate guard loosens a table's columns for one test and
 * restores them when it leaves scope.
 */
#pragma once

// Stored notes of the older NF-e window for its load and copy: a header with
// every value the load reads, items, installments, the carrier with its
// vehicles, the double clicks on the lists and the save.
#include "cenarioitensnotafisc.h"

#include "nfe/entry/estadonfe.h"

#include "platform/sistema.h"

#include <vector>

namespace cenarionotafisc {

using Campos = QList<QPair<QString, QVariant>>;

inline const QString EDITAR = "VOCÊ DESEJA EDITAR ESSA NOTA ?";
inline const QString DUPLICAR = "VOCÊ DESEJA DUPLICAR ESSA NOTA ?";
inline const QString UMA_DE_CADA_VEZ = "VOCÊ SÓ PODE DUPLICAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS SELECIONADAS";
inline const QString CONFIRA = "CONFIRA AS DUPLICATAS";
inline const QString SALVAR = "DESEJA SALVAR ESSA NOTA ?";
inline const QString SALVOS = "DADOS SALVOS COM SUCESSO";
inline const QString OUTRA = "Deseja criar outra nota?";
inline const QString CORTADAS = "A nota tem mais de 100 documentos referenciados ou notas de produtor: foram carregados os "
                         "100 primeiros e, ao salvar, só eles serão mantidos.";

// The columns of a table (its keys apart) accept Null, as in an older base,
// until the end of the test: then its rows go and the columns are as before.
struct ColunasComNulo {
    QString tabela;
    // The clauses that undo the change, built from the schema as it stood before the ALTER;
    // afterwards the old definitions could no longer be read.
    QStringList volta;
    explicit ColunasComNulo(const QString& t)
        : tabela(t)
    {
        // Primary key columns stay out because MySQL does not allow Null in them. LOWER on both
        // sides finds the table however its name is cased.
        core::Registros r = core::CONEXAO_GERAL().consulta(
            "SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER(?) AND COLUMN_KEY <> 'PRI'",
            {t});
        QStringList ida;
        for (; !r.eof(); r.proximo()) {
            const QString c = "`" + r.texto(0) + "` " + r.texto(1);
            ida << "MODIFY " + c + " NULL DEFAULT NULL";
            // For an int column that is NOT NULL with default 0, ida gets "MODIFY `c` int NULL
            // DEFAULT NULL" and volta gets "MODIFY `c` int NOT NULL DEFAULT 0". A column without a
            // default gets no DEFAULT clause.
            volta << "MODIFY " + c + (r.texto(3) == "YES" ? " NULL" : " NOT NULL")
                    + (r.campo(2).isNull() ? QString() : " DEFAULT " + r.texto(2));
        }
        core::CONEXAO_GERAL().executa("ALTER TABLE " + t + " " + ida.join(", "));
    }
    ~ColunasComNulo()
    {
        // The rows go first, since a stored Null would stand in the way of NOT NULL. This empties
        // the whole table, including rows the test did not insert. A rollback could not replace
        // this cleanup, because ALTER TABLE commits implicitly in MySQL.
        core::CONEXAO_GERAL().executa("DELETE FROM " + tabela);
        core::CONEXAO_GERAL().executa("ALTER TABLE " + tabela + " " + volta.join(", "));
    }
};

// The base constructor has already run when this one starts, so firm 1 and product P3 exist for
// the updates below.
struct CargaNotaFisc : ItensNotaFisc {
    CargaNotaFisc()
    {
        platform::setNomeComputador("CAIXA-01");
        // Rows left by an earlier test would otherwise mix with those of this one, and carrier 5
        // is inserted anew each time.
        for (const char* t : {"ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD", "CUPOM_NFE", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS",
                              "NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "NOTA_FISCAL_NF_VINCULADAS",
                              "NOTA_FISCAL_NFP_VINCULADAS", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("UPDATE EMPRESAS SET EMP_CSTPADRAO = '102 - Tributada sem permissão de crédito' WHERE EMP_COD = 1");
        cx().executa("UPDATE PRODUTOS SET PROD_CST = '060 ' WHERE PROD_CODIGO = 'P3'");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'rapido sul')");
        // Carrier 5 gets two vehicles with status A and one with I. notaGravada stores the second
        // plate, XYZ9876 of RJ, so a load that simply took the first vehicle would be noticed.
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                     "('5', 'A', 'ABC1234', 'SP'), ('5', 'A', 'XYZ9876', 'RJ'), ('5', 'I', 'OLD0001', 'SP')");
        // Emptied here so that references collected by an earlier test do not reach this one.
        nfe::entry::VET_NOTAS_REFERENCIADAS().esvazia();
        nfe::entry::VET_NOTAS_PRODUTOR().esvazia();
    }
    // The computer name is set outside the fixture object, so it has to be cleared by hand.
    ~CargaNotaFisc() override { platform::setNomeComputador({}); }

    // A stored note of firm 1, series 1, with every header value the load
    // reads; campos replace some of them (a Null with QVariant()).
    static void notaGravada(qint64 numero, const Campos& campos = {}, qint64 serie = 1)
    {
        // The defaults agree with the fixture: emitter 1, customer 7, carrier 5. The access key
        // and receipt are fixed texts that do not follow numero, so a test that needs them to
        // differ between notes passes its own in campos.
        Campos c = {{"NFE_EMITENTE", "1"},
                    {"NFE_SERIE", serie},
                    {"NFE_NUMERO", numero},
                    {"NFE_STATUS", "N"},
                    {"NFE_SITUACAO", "SALVO"},
                    {"NFE_DTEMISS", "2026-03-01 10:00:00"},
                    {"NFE_NATUOPER", "VENDA DE ÁGUA"},
                    {"NFE_TIPODOC", "1-Saida"},
                    {"NFE_DTSAIDAENTRADA", "2026-03-05"},
                    {"NFE_HORASAIDAENTRADA", "14:30:15"},
                    {"NFE_FORMAPAG", "0-À Vista"},
                    {"NFE_FORMAEMISS", "1-Emissão normal"},
                    {"NFE_FINALIDADEEMISS", "1-NF-e normal"},
                    {"NFE_UF", "SP"},
                    {"NFE_MUNICIPIO", "3509502"},
                    {"NFE_DESTTIPODOC", "CNPJ"},
                    {"NFE_DESTTIPO", "C"},
                    {"NFE_DESTINATARIO", "7"},
                    {"NFE_MODFRETE", "0 - Por conta do Emitente"},
                    {"NFE_VALORFRETE", 0},
                    {"NFE_TOTALNOTA", 999},
                    {"NFE_INFOADD", "ENTREGAR PELA MANHA"},
                    {"NFE_TIPO_VENDA", "2-Internet"},
                    {"NFE_TIPO_CONSUMIDOR", "0-Não é consumidor final"},
                    {"NFE_PEDIDO", "PED-9"},
                    {"NFE_OSRELACIONADA", "120"},
                    {"NFE_QTD", "3"},
                    {"NFE_ESPECIE", "CAIXA"},
                    {"NFE_MARCA", "KV"},
                    {"NFE_NUMEROITENS", "1 A 3"},
                    {"NFE_PESOBRUTO", "12,50"},
                    {"NFE_PESOLIQUIDO", "11,00"},
                    {"NFE_TRANS", "5"},
                    {"NFE_placa", "XYZ9876"},
                    {"NFE_uf_placa", "RJ"},
                    {"NFE_CHAVEACESSO", "NFe35260311222333000181550010000000571000001234"},
                    {"NFE_RECIBO", "351000012345678"}};
        // An override replaces the default of the same name, and an unknown name is added as a
        // further column. The comparison is case sensitive: "NFE_PLACA" would not replace
        // "NFE_placa" but be added beside it, and MySQL refuses an INSERT that names a column
        // twice.
        for (const auto& [coluna, v] : campos) {
            bool achou = false;
            for (auto& [k, atual] : c)
                if (k == coluna) {
                    atual = v;
                    achou = true;
                }
            if (!achou)
                c.append({coluna, v});
        }
        // The three lists grow together, so the nth marker belongs to the nth column and value.
        // Values are bound, while column names go into the SQL as written.
        QStringList colunas, marcas;
        QVariantList valores;
        for (const auto& [k, v] : c) {
            colunas << k;
            marcas << "?";
            valores << v;
        }
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")",
                     valores);
    }
    static QString codigo(qint64 numero, qint64 serie = 1)
    {
        // Series in three digits, then number in nine: codigo(57) gives "001000000057". Padding
        // only widens, so a longer number is not cut. Items and installments must carry this same
        // text to belong to the note.
        return QString("%1%2").arg(serie, 3, 10, QChar('0')).arg(numero, 9, 10, QChar('0'));
    }
    // An item of a stored note: its number, product and the cells given (others Null).
    static void itemGravado(qint64 numero, const QString& item, const QString& produto, const Campos& campos = {})
    {
        // The code is built with the default series, so the item belongs to a note of series 1.
        // campos is appended without a search for duplicates and must not repeat these four
        // columns.
        QStringList colunas {"ITEMNFE_EMI", "ITEMNFE_COD", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD"};
        QStringList marcas {"?", "?", "?", "?"};
        QVariantList valores {"1", codigo(numero), item, produto};
        for (const auto& [k, v] : campos) {
            colunas << k;
            marcas << "?";
            valores << v;
        }
        cx().executa("INSERT INTO ITEM_NFE (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
    }
    // A full item row as SALVAR stores it.
    static Campos itemCompleto()
    {
        // Description and NCM differ from those the fixture gives product P1, which shows whether
        // a load takes the stored item or the product record. The totals fit the quantity of 2:
        // 10.5 * 2 = 21 and 1.5 * 2 = 3. The ICMS value is 1 where 18% of 21 would be 3.78, so a
        // recalculated value stands out from the stored one.
        return {{"ITEMNFE_DESCRICAO", "PARAFUSO 3/8"}, {"ITEMNFE_NCM", "73181500"}, {"ITEMNFE_PRODVALUNI", "10.5"},
                {"ITEMNFE_QTD", "2"}, {"ITEMNFE_PRODVALTOT", "21"}, {"ITEMNFE_COMPOE", "N"},
                {"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_CFOPFORA", "6.102"}, {"ITEMNFE_CST", "00 - Tributada integralmente"},
                {"ITEMNFE_ALIQUOTA_APLICAVEL", 1.25}, {"ITEMNFE_CREDITO_ICMS", 0.26},
                {"ITEMNFE_MODALIDADE_ICMS", "3 - Valor da operação"}, {"ITEMNFE_ALIQUOTA_ICMS", 18},
                {"ITEMNFE_BC_ICMS", 21}, {"ITEMNFE_VALOR_ICMS", 1}, {"ITEMNFE_SETOR", "MECANICA"},
                {"ITEMNFE_OPS", "OP1"}, {"ITEMNFE_MODELO", "M1"}, {"ITEMNFE_NOTA_ENTRADA", "NE5"},
                {"ITEMNFE_MAODEOBRA", 1.5}, {"ITEMNFE_TOTAL_MAODEOBRA", 3}, {"ITEMNFE_CST_IPI", "50 - Saída tributada"},
                {"ITEMNFE_TIPO_IPI", "Percentual"}, {"ITEMNFE_TIPO", "PRODUTO"}, {"ITEMNFE_COD_ANP", "210203001"},
                {"ITEMNFE_UF_ANP", "SP"}, {"ITEMNFE_VAL_II_BC", "100,00"}, {"ITEMNFE_VAL_II", "10,00"},
                {"ITEMNFE_VAL_APROX_TRIB", 4.567}};
    }
    static void duplicataGravada(const QString& codigoNota, const QString& numero, const QString& venc, double v)
    {
        // Takes the full code from codigo, not the bare note number; the emitter is fixed at firm
        // 1.
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) "
                     "VALUES (?, '1', ?, ?, ?)",
                     {codigoNota, numero, venc, v});
    }
    static QStringList duplicatasGravadas()
    {
        QStringList l;
        // The ORDER BY gives a fixed sequence, so tests can compare the list as it is. DUP_VALOR
        // comes back as the text the database layer makes of it.
        core::Registros r = cx().consulta("SELECT DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR "
                                          "FROM DUPLICATA_NFE ORDER BY DUP_NFE, DUP_NUMERO");
        for (; !r.eof(); r.proximo())
            l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)}.join('|');
        return l;
    }
    // Every stored row of the note tables, for "nothing written".
    static QStringList tudoGravado()
    {
        // Meant to be taken before and after a step and compared. The table name in front of each
        // row keeps equal rows of different tables apart.
        QStringList l;
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "DUPLICATA_NFE", "CUPOM_NFE",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS"}) {
            core::Registros r = cx().consulta(QString("SELECT * FROM ") + t);
            for (; !r.eof(); r.proximo()) {
                QStringList c;
                for (int k = 0; k < r.colunas(); ++k)
                    c << r.texto(k);
                l << QString(t) + ":" + c.join('|');
            }
        }
        // The SELECT has no ORDER BY, so the server may return rows in another order on the second
        // reading; sorting removes that difference.
        l.sort();
        return l;
    }
    static QStringList grade(const core::Grade* g)
    {
        QStringList l;
        // Row 0 holds the captions and is left out. The last row is included, unlike in
        // linhaDoCodigo.
        for (int i = 1; i < g->Rows(); ++i) {
            QStringList c;
            for (int k = 0; k < g->Cols(); ++k)
                c << g->TextMatrix(i, k);
            l << c.join('|');
        }
        return l;
    }
    static QStringList ordenada(QStringList l)
    {
        // The list arrives by value, so the caller's own keeps its order.
        l.sort();
        return l;
    }
    // A double click on a cell of a list, as the operator makes it.
    static void duploClique(core::Grade* g, int linha, int coluna = 1)
    {
        // Grid rows count the fixed ones, model rows do not: with one fixed row, linha 1 is model
        // row 0.
        const QModelIndex i = g->model()->index(linha - g->FixedRows(), coluna);
        // Scrolling comes before visualRect, since the position of a cell outside the visible area
        // would make the click miss it.
        g->scrollTo(i);
        // A single click comes before the double one, as with a real mouse.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    static int linhaDoCodigo(const core::Grade* g, const QString& codigoNota)
    {
        // The search stops before the last row of the grid. ADD_FAILURE marks the test as failed
        // without leaving it, so the caller still receives -1.
        for (int i = 1; i < g->Rows() - 1; ++i)
            if (core::CelulaPorTitulo(g, i, "CÓDIGO") == codigoNota)
                return i;
        ADD_FAILURE() << "no row " << codigoNota.toStdString();
        return -1;
    }
    // The note of this code opened again: tab 1, the double click, Yes.
    // mensagens: what the load says after the question.
    void edita(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigoNota,
               const std::function<void()>& mensagens = {})
    {
        // The answers must be in place before the double click, because the dialogs open while it
        // is being handled. mensagens runs after the question is scripted and before the click, so
        // that its expectations follow in the order the load shows them.
        aba(1);
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        if (mensagens)
            mensagens();
        duploClique(form.GRIDNOTAMANUTENCAO, linhaDoCodigo(form.GRIDNOTAMANUTENCAO, codigoNota));
    }
    // A transmitted note marked by its double click on tab 2.
    void marca(FrmNotaFisc& form, const QString& codigoNota)
    {
        aba(2);
        // Clicks column 2, where edita uses column 1, and scripts no question: a test that expects
        // a message here must script it before calling.
        duploClique(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigoNota), 2);
    }
    QString item(FrmNotaFisc& form, int linha, const char* titulo) { return celula(form, linha, titulo); }
    // Any background other than black counts as open; the exact colour is not checked.
    static bool fundoAberto(QWidget* w) { return w->palette().color(w->backgroundRole()) != QColor(Qt::black); }
    void salva(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        // Confirms the save, acknowledges the success message and declines another note, in that
        // order. Titles differ in case between the dialogs and are written here accordingly.
        // Messages that appear before the save question must be scripted by the test before it
        // calls salva.
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", SALVOS, Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", OUTRA, Button::No, Button::No);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
    }
};

} // namespace cenarionotafisc
