/*
 * Holds one replaceable CargasReferencia pointer and a fallback object that answers while it is
 * null. The fallback's fills and imports return false, which tells callers that no table was
 * filled; an import asked for by the operator and the migration go to core::executaRotina instead.
 */
#include "cargasreferencia.h"

#include "widgets/formularios.h"

#include <QObject>

namespace shell {
namespace {

class SemTributacao final : public CargasReferencia {
public:
    bool CarregaTabelaCfop() override { return false; }
    bool CriaTabelaEstados() override { return false; }
    bool CriaTabelaCidades() override { return false; }
    bool CarregaTabelaCest() override { return false; }
    bool CriaAliquotasInterestaduais() override { return false; }
    bool ImportaIbpt(const QString&, bool inicial, QPushButton*, QWidget* parent) override
    {
        // The start-up import stays silent and just answers false; the routine opens only for the
        // settings form's import.
        if (!inicial)
            core::executaRotina(QStringLiteral("ImportaIbpt"), QObject::tr("Importar Margem Imposto (IBPT)"), parent);
        return false;
    }
    bool ImportaNcm(const QString&, QPushButton*, QWidget* parent) override
    {
        core::executaRotina(QStringLiteral("ImportaNcm"), QObject::tr("Importar NCM (MDIC)"), parent);
        return false;
    }
    void MigraTributacaoProdutos(QWidget* parent) override
    {
        core::executaRotina(QStringLiteral("MigraTributacaoProdutos"), QObject::tr("Tributação NFE 4.0"), parent);
    }
};

SemTributacao& padraoCargasreferencia()
{
    static SemTributacao p;
    return p;
}

CargasReferencia* g_instalada = nullptr;

} // namespace

CargasReferencia& cargasReferencia() { return g_instalada ? *g_instalada : padraoCargasreferencia(); }

// The pointer is kept, not owned: the object must stay alive while it is installed.
void instalaCargasReferencia(CargasReferencia* cargas) { g_instalada = cargas; }

} // namespace shell
