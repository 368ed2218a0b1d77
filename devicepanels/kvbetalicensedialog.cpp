/*
 * Fills a kvLicenseDialog with a notice about beta software: what beta versions are for, that they
 * may hold serious issues, the advice to import data and make back-ups first, and that using the
 * software means agreeing to the Software Licence Agreement. Showing the notice and handling its
 * acceptance are left to kvLicenseDialog.
 */
#include "devicepanels/kvbetalicensedialog.h"

kvBetaLicenseDialog::kvBetaLicenseDialog(QWidget *parent)
    : kvLicenseDialog(parent)
{
    setWindowTitle(tr("Attention: Important information regarding our Beta Software!"));
    setLicenseText(tr(
        "To keep bugs and poor performance to a minimum, the official releases of the Korvane "
        "software have to be tested thoroughly. This testing involves Beta Software versions, "
        "which serve to obtain feedback and to find defects. As part of this testing, Korvane "
        "may make (licences to) Beta Software available to the general public. Beta Software may "
        "contain significant issues: it must only be used by end users who are aware of its "
        "experimental nature, and never where users rely on its performance, professionally or "
        "privately. Before using Beta Software, make sure you have imported your data, such as "
        "TripTrace, AlertBook and other related data files and applications, to your Mac or PC "
        "and/or made proper back-ups. By downloading, installing or using any of the software, "
        "Beta Software included, you declare that you agree to the Software Licence "
        "Agreement."));
}
