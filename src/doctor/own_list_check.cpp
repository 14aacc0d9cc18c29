#include "doctor/own_list_check.h"

#include "text/gbk_literal.h"

namespace talvane {

DoctorCheck CheckListAgainstGameOwnList(const Path&) {
  DoctorCheck row;
  row.check = "game's own list";
  row.titleGbk = GBK("游戏原始列表");
  row.state = CheckState::NotKnown;
  row.detail = "no copy of the game's own package list is kept yet, so the differences cannot be told";
  row.detailGbk = GBK("尚未保存游戏原始的包列表，无法比较差异");
  return row;
}

}  // namespace talvane
