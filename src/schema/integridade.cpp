/*
 * Compares the declared tables and columns with what the server holds. leEsquemaAtual reads the
 * whole schema into an EsquemaAtual, and DivergenciasDoEsquema then passes each declaration line
 * to CampoConfere, which looks the column up in memory and leaves the type to tiposConferem.
 * VerificaIntegridade drives this from the window: it must register the declarations first,
 * because VerificaTabelasDeclaradas reads its lines back from that file. DivergenciasDaBase
 * reaches the same comparison with lines built in memory, without panel or files.
 */
#include "integridade.h"

#include "declaracoes.h"
#include "criacao.h"

#include "core/configini.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QMap>
#include <QRegularExpression>

namespace schema {

// The pointer leads into this object's own hash, so it holds only while the EsquemaAtual lives and
// is not changed. Null means that either the table or the column is absent.
const ColunaAtual* EsquemaAtual::coluna(const QString& tabela, const QString& nome) const
{
    const auto t = colunas.constFind(tabela.toUpper());
    if (t == colunas.constEnd())
        return nullptr;
    const auto c = t->constFind(nome.toUpper());
    return c == t->constEnd() ? nullptr : &*c;
}

bool EsquemaAtual::indexada(const QString& tabela, const QString& nome) const
{
    const auto t = emIndiceSecundario.constFind(tabela.toUpper());
    return t != emIndiceSecundario.constEnd() && t->contains(nome.toUpper());
}

bool EsquemaAtual::temIndice(const QString& tabela, const QStringList& nomes) const
{
    QStringList procurado;
    for (const QString& n : nomes)
        procurado << n.trimmed().toUpper();
    // Lists are compared element by element: an index on (A, B) answers for A, B but not for B, A
    // or for A alone. An unknown table yields an empty list, hence false.
    return indicesSecundarios.value(tabela.toUpper()).contains(procurado);
}

EsquemaAtual leEsquemaAtual(core::Conexao& cx, const QString& esquema)
{
    // One statement: the columns, then the columns of secondary indexes (marked
    // by an empty type, with the index's name and the column's place in it).
    EsquemaAtual r;
    // Both halves of the union need five columns, so the index half puts the index name where
    // COLUMN_KEY goes and the place, cast to text, where EXTRA goes.
    core::Registros c = cx.consulta(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, COLUMN_KEY, EXTRA "
                                                   "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
                                                   "UNION ALL SELECT TABLE_NAME, COLUMN_NAME, '', INDEX_NAME, "
                                                   "CAST(SEQ_IN_INDEX AS CHAR) "
                                                   "FROM information_schema.STATISTICS "
                                                   "WHERE TABLE_SCHEMA = ? AND INDEX_NAME <> 'PRIMARY'"),
                                    {esquema, esquema});
    // The inner QMap sorts by place, so the order in which the rows arrive does not matter: B at 2
    // followed by A at 1 still gives A, B.
    QHash<QString, QMap<QString, QMap<int, QString>>> indices;   // table -> index -> place -> column
    for (const auto& l : c.linhas()) {
        const QString tabela = l[0].toString().toUpper();
        const QString nome = l[1].toString();
        if (l[2].toString().isEmpty()) {
            r.emIndiceSecundario[tabela].insert(nome.toUpper());
            indices[tabela][l[3].toString().toUpper()].insert(l[4].toInt(), nome.toUpper());
        } else {
            // The key is upper-cased for lookups, while the entry keeps the name as the server
            // spells it.
            r.colunas[tabela].insert(nome.toUpper(), {nome, l[2].toString(), l[3].toString(), l[4].toString()});
        }
    }
    for (auto t = indices.cbegin(); t != indices.cend(); ++t)
        for (const QMap<int, QString>& colunas : *t)
            r.indicesSecundarios[t.key()] << colunas.values();
    return r;
}

// The width is dropped only when the server shows none: declared int(11) unsigned becomes INT
// UNSIGNED and equals the server's int unsigned. If the server reports int(10), the declared
// int(11) keeps its width and the two differ.
bool tiposConferem(const QString& declarado, const QString& doServidor)
{
    static const QRegularExpression semLargura(QStringLiteral("^(TINY|SMALL|MEDIUM|BIG)?INT( UNSIGNED)?$"));
    static const QRegularExpression largura(QStringLiteral("^((TINY|SMALL|MEDIUM|BIG)?INT)\\(\\d+\\)"));
    QString d = declarado.trimmed().toUpper();
    const QString s = doServidor.trimmed().toUpper();
    if (semLargura.match(s).hasMatch())
        d.replace(largura, QStringLiteral("\\1"));
    return d == s;
}

// Stops at the first difference, so a column counts as one mismatch however many things are wrong
// with it. The panel only displays the progress and has no part in the result.
bool CampoConfere(const EsquemaAtual& atual, const QString& tabela, const QString& declaracao, bool numeraSozinho,
                  Painel* painel)
{
    const QString t = tabela.trimmed();
    const QString d = declaracao.trimmed();
    // With no table or no declaration there is nothing to compare, so the line is not reported.
    if (t.isEmpty() || d.isEmpty())
        return true;
    if (painel) {
        painel->setStatus(QStringLiteral("Integridade Tabela: ") + t + QStringLiteral(" Campo: ") + d);
        painel->repinta();
    }
    const Coluna declarada = colunaDaDeclaracao(d);
    const ColunaAtual* c = atual.coluna(t, declarada.nome);
    if (!c)
        return false;
    if (declarada.chavePrimaria && !c->chave.contains(QLatin1String("PRI")))
        return false;
    if (declarada.autoIncremento && numeraSozinho && !c->extra.contains(QLatin1String("auto_increment")))
        return false;
    // Any place in a secondary index is enough: with an index on (A, B), a column B declared as
    // indexed passes.
    if (declarada.indice && !atual.indexada(t, declarada.nome))
        return false;
    for (const QStringList& composto : declarada.compostos)
        if (!atual.temIndice(t, composto))
            return false;
    // a key of the program's own that the server shows in SELECT * would shift
    // every column the forms read after it
    if (declarada.invisivel && !c->extra.contains(QLatin1String("INVISIBLE"), Qt::CaseInsensitive))
        return false;
    // a twin the server computes is right only as a computed column: one the
    // program or an operator fills would be read as if it were
    if (!DefinicaoGemea(t, declarada).isEmpty() && !c->extra.contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
        return false;
    return declarada.nome.toUpper() == c->nome.toUpper() && tiposConferem(declarada.tipo, c->tipo);
}

QString arquivoErroTabelas()
{
    return platform::caminho(core::UNIDADE_CONEXAO() + QStringLiteral("\\ERRO_TAB.TXT"));
}

QStringList DivergenciasDoEsquema(const EsquemaAtual& atual, const QStringList& linhas, Painel* painel)
{
    // CampoConfere sees one column at a time, so the tables the server cannot number are worked
    // out beforehand from all the lines.
    QSet<QString> numeradasPeloPrograma;
    for (const Tabela& t : tabelasDasLinhas(linhas))
        if (t.autoIncremento() && !autoIncrementoPossivel(t))
            numeradasPeloPrograma.insert(t.nome.toUpper());
    QStringList erradas;
    // The lines and the last, empty element after the final CR LF.
    const qsizetype n = !linhas.isEmpty() && linhas.last().isEmpty() ? linhas.size() - 1 : linhas.size();
    // With four lines and the final empty element n is 4, so i runs from 0 to 4 and the bar goes
    // 0, 25, 50, 75, 100.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        // Separator and blank lines are not compared, but they still count towards the progress.
        if (linha.startsWith(u'=') || linha.isEmpty()) {
            if (painel)
                painel->progresso(i, n);
            continue;
        }
        const QString tabela = TabelaDaLinha(linha);
        QString declaracao = CampoDaLinha(linha) + u'+' + ChavesDaLinha(linha);
        // A line without keys leaves a bare plus sign at the end, which is removed before the
        // declaration is parsed.
        if (declaracao.endsWith(u'+'))
            declaracao.chop(1);
        if (!CampoConfere(atual, tabela, declaracao, !numeradasPeloPrograma.contains(tabela.toUpper()), painel)) {
            erradas << tabela + u':' + declaracao;
            if (painel)
                painel->setErros(int(erradas.size()));
        }
        if (painel)
            painel->progresso(i, n);
    }
    return erradas;
}

QStringList DivergenciasDaBase(core::Conexao& cx, const QString& esquema)
{
    // Lines take the same table:declaration form as the registered file, so one parser serves both
    // callers.
    QStringList linhas;
    for (const Tabela& t : tabelasDeclaradas())
        for (const Coluna& c : t.colunas)
            linhas << t.nome + u':' + c.declaracao();
    return DivergenciasDoEsquema(leEsquemaAtual(cx, esquema), linhas);
}

int VerificaTabelasDeclaradas(Painel& painel)
{
    painel.setStatus({});
    painel.setErros(0);
    const QStringList linhas = linhasDoArquivo(arquivoRegistroTabelas());
    const EsquemaAtual atual = leEsquemaAtual(CONEXAO_SCHEMA(), esquemaComparado());
    const QStringList erradas = DivergenciasDoEsquema(atual, linhas, &painel);
    // Written even when nothing differs, so the list of an earlier run does not remain.
    gravaArquivoFerramenta(arquivoErroTabelas(), textoRegistroTabelas(erradas));
    painel.adicionaRelatorio(QStringLiteral("Verificação de Tabelas Concluído"));
    return int(erradas.size());
}

// Must run before VerificaTabelasDeclaradas, which would otherwise compare the lines of an earlier
// registration, or none when the file is missing.
void RegistraTabelasDaFerramenta(Painel& painel, const QStringList& declaracoes)
{
    if (declaracoes.isEmpty())
        RegistraTabelas(painel.registro());
    else
        RegistraTabelas(registroTabelas(), declaracoes, painel.registro());
}

void VerificaIntegridade(Painel& painel, const AcoesVerificacao& acoes, const QStringList& declaracoes)
{
    QWidget* janela = painel.janela();
    if (!platform::perguntaSimNao(janela,
                                  QStringLiteral("Atenção Sistema irá verificar a Integridade da Base de Dados: ")
                                      + core::ini().INI_BANCO + u'@' + core::ini().INI_IP
                                      + QStringLiteral("\r\nEsse processo pode demorar algum tempo, confirma essa "
                                                       "operação ?"),
                                  {}, platform::Button::Yes))
        return;
    // One session on the information schema for the whole check, final steps included.
    SessaoSchema sessao(painel);
    RegistraTabelasDaFerramenta(painel, declaracoes);
    // The count is kept here because the closing message depends on this comparison alone, not on
    // what the optional steps find.
    const int erradas = VerificaTabelasDeclaradas(painel);
    if (acoes.VerificaTabelasSemUso)
        acoes.VerificaTabelasSemUso(painel);
    if (platform::perguntaSimNao(janela, QStringLiteral("DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE "
                                                        "DEMORAR"),
                                 {}, platform::Button::Yes)
        && acoes.VerificaCamposSemUso)
        acoes.VerificaCamposSemUso(painel);
    // The viewer is opened before the message that refers to the file.
    if (erradas != 0) {
        abreNoVisualizador(arquivoErroTabelas());
        platform::aviso(janela, QStringLiteral("Verifique o Arquivo texto gerado !"), platform::Icon::Information);
    } else {
        platform::aviso(janela, QStringLiteral("Nenhum erro encontrado nessa Base de Dados !"),
                        platform::Icon::Information);
    }
}

} // namespace schema
