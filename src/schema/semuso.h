#pragma once

#include "manutencao.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace core { class Conexao; }

namespace schema {

// TABELAS_SEM_USO.TXT and CAMPOS_SEM_USO.TXT in the base folder.
QString arquivoTabelasSemUso();
QString arquivoCamposSemUso();

// Every statement below names the information schema and the database itself,
// so the connection may be the tool's information-schema connection or one on
// the database; esquema is the database compared (INI_BANCO).

// Writes TABELAS_SEM_USO.TXT: each table of the database that no declaration
// names (letter case aside), as the server spells it and followed by ",", in
// alphabetical order. The tables listed.
QStringList VerificaTabelasSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel = {});

// Writes CAMPOS_SEM_USO.TXT: for each table with columns whose name no declaration
// of any table uses, a separator line of 49 "=" and one TABELA:COLUNA line per such
// column, in upper case. Shows their number as the error counter and returns it.
int VerificaCamposSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel = {});

// "Verif. Campos sem uso": registers the declarations, writes both lists and,
// when either lists anything, opens both files and says so; otherwise says that
// nothing was found.
struct ResultadoSemUso {
    QStringList tabelas;
    int campos = 0;
};
ResultadoSemUso VerificaSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel = {},
                               QWidget* parent = nullptr);

// "Apaga Tabelas/Campos sem uso": after two questions (No preselected) drops the
// tables and then the columns the two files list. Each one is checked again just
// before: it must exist in the database now and be undeclared, or it is skipped.
// A failing drop is skipped too and the next line follows.
struct ResultadoExclusao {
    bool confirmado = false;
    QStringList apagados;     // TABELA, or TABELA:COLUNA
    QStringList ignorados;    // the same, followed by the reason
};
ResultadoExclusao ApagaSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel = {},
                              QWidget* parent = nullptr);

// Drops one column when the database has it and no declaration names it; the
// reason when it was not dropped (empty when it was).
QString ApagaCampo(core::Conexao& cx, const QString& esquema, const QString& tabela, const QString& coluna);

} // namespace schema
