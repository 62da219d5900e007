/*
 * Chooses the search or extract dialog for a protocol from a fixed table of twelve factories, two
 * for each of six protocols. The first matching row builds a new dialog with the given parent. A
 * protocol without rows, such as HEX/ASCII, gets nullptr.
 */
#include "app/CriteriaDialogs.h"

#include "app/dnpExtract.h"
#include "app/dnpSearch.h"
#include "app/iecExtract.h"
#include "app/iecSearch.h"
#include "app/modExtract.h"
#include "app/modSearch.h"
#include "app/rocExtract.h"
#include "app/rocSearch.h"
#include "app/s5Extract.h"
#include "app/s5Search.h"
#include "app/vanExtract.h"
#include "app/vanSearch.h"

namespace pex::app {

namespace {

// One instantiation per form turns each constructor into a plain function pointer that the static
// table can hold.
template <typename Form>
CriteriaDialog* make(QWidget* parent) {
    return new Form(parent);
}

const struct {
    supported_protocols protocol;
    CriteriaKind kind;
    CriteriaDialog* (*make)(QWidget*);
} dialogs[] = {
    {protocolMODBUS, CriteriaKind::Search, make<TmodSearchForm>},
    {protocolMODBUS, CriteriaKind::Extract, make<TmodExtractForm>},
    {protocolDNP, CriteriaKind::Search, make<TdnpSearchForm>},
    {protocolDNP, CriteriaKind::Extract, make<TdnpExtractForm>},
    {protocolIEC104, CriteriaKind::Search, make<TiecSearchForm>},
    {protocolIEC104, CriteriaKind::Extract, make<TiecExtractForm>},
    {protocolSERIES5, CriteriaKind::Search, make<Ts5SearchForm>},
    {protocolSERIES5, CriteriaKind::Extract, make<Ts5ExtractForm>},
    {protocolVANCOMM, CriteriaKind::Search, make<TvanSearchForm>},
    {protocolVANCOMM, CriteriaKind::Extract, make<TvanExtractForm>},
    {protocolFISHERROC, CriteriaKind::Search, make<TrocSearchForm>},
    {protocolFISHERROC, CriteriaKind::Extract, make<TrocExtractForm>},
};

}  // namespace

CriteriaDialog* makeCriteriaDialog(supported_protocols p, CriteriaKind kind, QWidget* parent) {
    // A linear scan over the table; if a row were duplicated, the later copy would never be
    // reached.
    for (const auto& d : dialogs)
        if (d.protocol == p && d.kind == kind) return d.make(parent);
    return nullptr;
}

}  // namespace pex::app
