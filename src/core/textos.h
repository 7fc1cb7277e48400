#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Splitters: the parts go to PARTES_TEXTO and their count to QTD_PARTES.
void SeparaPorVirgula(const QString& texto);
void SeparaPorVirgula2(const QString& texto);
void SeparaPorBarra(const QString& texto);
// Characters after the first occurrence of the marker; the whole length when
// the marker is absent.
int TamanhoAposMarcador(const QString& texto, const QString& marcador);

// The text and text-file parser, used through its one shared instance.
// Positions count from 1; files are read as Windows-1252, a line ending at
// CR LF or at a lone CR. File paths go through the program's path mapping.
class CL_DIVERSOS {
public:
    static CL_DIVERSOS& instancia();

    QString LER_ARQ(const QString& ARQ, int linha) const;
    QString LER_ARQ2(const QString& ARQ, int linha) const;
    int LER_LINHAS(const QString& ARQ) const;
    // The file split at every CR LF (cell 0 is line 1); raises ErroArquivo when
    // the file is missing.
    void LER_BOUND(const QString& ARQ, QStringList& bnd) const;
    QString LER_VAR(const QString& ARQ, const QString& Var) const;
    QString LER_VAR2(const QString& ARQ, const QString& Var, bool somenteVerifica) const;

    QString LER_APOS(const QString& linha, const QString& APOS, bool retorna_linha_sem_marcador) const;
    QString LER_APOS2(const QString& linha, const QString& APOS, bool retorna_linha_sem_marcador) const;
    QString LER_ATE(const QString& STR, const QString& limite) const;
    QString LER_ATE2(const QString& STR, const QString& limite, bool mantem_marcador_na_string) const;
    QString LER_ENTRE(const QString& STR, const QString& INI, const QString& fim) const;
    QString LER_ENTRE2(const QString& STR, const QString& INI, const QString& fim, int QTD_PULO) const;
    QString LER_ENTRE3(const QString& STR, const QString& marcador, int qtd_marcadores,
                       const QString& ignorar, bool ler_apos_marcador) const;
    QString LER_ENTRE4(const QString& STR, const QString& INI, const QString& fim, int QTD_PULO) const;
    QString LER_ENTRE5(const QString& STR, const QString& INI, const QString& FIN) const;
};

} // namespace core
