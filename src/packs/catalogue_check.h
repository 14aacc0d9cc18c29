#pragma once
// A publisher's check of a whole catalogue before players see it: every record that a pack list
// would show, of every kind, is looked at as a player's click would use it.
//
// A record passes when it has a name, its preview fetches and is a JPEG or PNG picture, and its
// pack URL resolves to a link whose download is accepted as a pack (more than 50 KiB, a zip
// archive). The packs are downloaded into a scratch folder and deleted there one by one; no game
// folder and no preview cache is touched. Resolving a file host's page stores its cookies, as an
// install would.

#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"
#include "remote/catalogue.h"

namespace talvane {

struct CatalogueProblem {
  const ResourceKind* kind = nullptr;
  int n = 0;         // the record number
  std::string what;  // what is wrong, in English (UTF-8), with the address concerned
};

struct CatalogueCheckReport {
  int records = 0;  // how many records were checked, of every kind
  std::vector<CatalogueProblem> problems;
};

// Checks records 1 to the list length of every kind's section of CatalogueText, in the order of
// the kinds and then of the records. `scratchFolder` must exist.
CatalogueCheckReport CheckCatalogue(std::string_view catalogueText, const Path& scratchFolder);

}  // namespace talvane
