#pragma once

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The cancellation of issued notes on the older NF-e window's transmitted
// list: the seven-day limit, the key and receipt when the note lacks them,
// the reason, the cancellation event at the tax authority, the follow-up
// consultation, and for a cancelled note "CANCELADO" with its receivables
// moved to the backup table.
namespace nfe_legacy::transmission {

// The action of the window's button "Cancelar" (CmdCancelarnota): each
// marked authorised note in list order until one is cancelled; the lists
// rebuilt at the end, left as they were when the action stops before
// sending.
void CmdCancelarnota_Click(entry::FrmNotaFisc& form);

} // namespace nfe_legacy::transmission
