#include "heroes/hero_fields.h"

#include "text/gbk_literal.h"

namespace talvane {

const std::vector<FieldSpec>& HeroFieldSpecs() {
  static const std::vector<FieldSpec> specs{
      {GBK("英文名"), FieldKind::Text},    {"DisplayName", FieldKind::Text},    {"Unused", FieldKind::Text},
      {"SkinNames", FieldKind::Text},      {"AppliedSkin", FieldKind::Number},  {"RoleFighter", FieldKind::Number},
      {"RoleMage", FieldKind::Number},     {"RoleAssassin", FieldKind::Number}, {"RoleTank", FieldKind::Number},
      {"RoleMarksman", FieldKind::Number}, {"RoleSupport", FieldKind::Number},  {GBK("编好"), FieldKind::Number},
  };
  return specs;
}

}  // namespace talvane
