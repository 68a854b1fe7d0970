/*
 * Keeps each text as an English and a Korean UTF-8 literal under a numeric id; LoadResString looks
 * an id up and picks the Korean text only when the asked language is Korean, and the English one
 * for any other. The one-argument form asks in the default locale's language, and LoadResName
 * turns that text into a name for a control. Some texts hold %s or %1 markers that callers fill
 * in; nothing here formats them.
 */
#include "stringtable.h"

#include <iterator>

namespace {

// One row: both texts are given for every id in the table, so neither pointer is null.
struct TEntry {
  // The number callers pass; ids run with gaps, so a missing one gives an empty string.
  int id;
  const char* english;
  const char* korean;
};

// clang-format off
constexpr TEntry kTable[] = {
  {101, "&About TOBRI...", "&About TOBRI..."},
  {102, "Mini", "미니"},
  {103, "Hide", "감추기"},
  {104, "Play", "재생"},
  {105, "Stop", "정지"},
  {106, "Some files for executing this program are missed or damaged.\nPlease re-install this program.",
        "프로그램에 필요한 파일이 부족하거나 손상되었습니다.\n다시 설치하시기 바랍니다."},
  {107, "Mute", "음소거"},
  {108, "Volume", "음량 조절"},
  {109, "Seeing Radio", "보는 라디오"},
  {110, "Show", "보이기"},
  {111, "Settings...", "환경 설정"},
  {112, "Close", "종료"},
  {113, "Change skin...", "스킨 변경"},
  {114, "Original", "원래 크기로"},
  {115, "Version Info", "프로그램 정보"},
  {116, "Version %s\r\nCopyright (C) Morvane Broadcasting System.\r\nAll rights reserved.",
        "Version %s\r\nCopyright (C) Morvane Broadcasting System.\r\nAll rights reserved."},
  {117, "Write and send your message! (200 characters allowed)", "메세지를 적어보내세요! (한글 100자: 200byte)"},
  {118, "Program Info", "방송 정보"},
  {119, "Connecting the server. Please wait...", "서버에 접속 중입니다. 잠시 기다려주세요."},
  {120, "Morvane Internet Radio, TOBRI", "Morvane 인터넷 라디오, TOBRI입니다."},
  {122, "Send message", "메세지 보내기"},
  {124, "Sorry, getting the program information is failed.", "죄송합니다. 방송 정보를 가져오지 못했습니다."},
  {125, "Sorry, sending your message is failed.", "죄송합니다. 메세지가 전달되지 못했습니다."},
  {126, "2.01", "2.01"},
  {127, "The new version is released. Are you sure to upgrade this program?",
        "새 버전이 있습니다. 업그레이드 하시겠습니까?"},
  {128, "Sorry, failed to upgrade this program.\r\nPlease visit the Morvane home page.",
        "죄송합니다. 업그레이드에 실패했습니다.\r\nMorvane 홈페이지를 이용해주세요."},
  {129, "Your message is sent successfully.", "메세지가 성공적으로 작성되었습니다."},
  {130, "Please refer to homepage for the detail program information.\r\n\r\nThank you.",
        "자세한 방송 정보는 홈페이지를 참조해주세요.\r\n\r\n감사합니다."},
  {131, "Your message is empty.", "보낼 메세지를 작성하지 않았습니다."},
  {134, "Today's Programs", "오늘의 편성"},
  {135, "Sorry for log-in fail. Please retry it.", "로그인을 하지 못했습니다. 다시 시도해주시기 바랍니다."},
  {136, "Sorry for log-in fail. Please retry it. (2)", "서버 접속이 원활하지 않습니다. 다시 시도해주시기 바랍니다."},
  {138, "The program has not had the program code.\r\nYour message is not allowed to be sent.",
        "프로그램 코드가 없습니다. 메세지를 보낼 수 없습니다."},
  {139, "The program has not had your ID. Please log-in again.", "ID가 없습니다. 다시 로그인을 해주시기 바랍니다."},
  {140, "The program has not had your name. Please log-in again.", "이름이 없습니다. 다시 로그인을 해주시기 바랍니다."},
  {141, "Please write your message first.", "먼저 내용을 작성해주시기 바랍니다."},
  {142, "If you quit TOBRI, the scheduler will not work.\r\nAre you sure to quit TOBRI?",
        "종료하시면 예약 재생을 할 수 없습니다.\r\n그래도 종료하시겠습니까?"},
  // Names that screen readers speak for controls and windows that show
  // only a picture.
  {201, "Program page 1", "방송 페이지 1"},
  {202, "Program page 2", "방송 페이지 2"},
  {203, "Event page", "이벤트 페이지"},
  {204, "Home page", "홈페이지"},
  {205, "Event page (character)", "이벤트 페이지 (캐릭터)"},
  {206, "Message", "메세지"},
  {207, "Message length", "메세지 길이"},
  {208, "News", "소식"},
  {209, "Playing", "재생 중"},
  {210, "Stopped", "정지됨"},
  {211, "Log in", "로그인"},
  {212, "ID", "아이디"},
  {213, "Password", "비밀번호"},
  {214, "Save ID", "아이디 저장"},
  {215, "Find ID or password", "아이디/비밀번호 찾기"},
  {216, "Join", "회원 가입"},
  {217, "OK", "확인"},
  {218, "Cancel", "취소"},
  {219, "Log in automatically", "자동 로그인"},
  {220, "Stay on top", "항상 위에"},
  {221, "Start at scheduled times", "예약 실행"},
  {222, "Scheduled times", "예약 시간"},
  {223, "Schedule page", "예약 안내 페이지"},
  {224, "Time %1", "시간 %1"},
  {225, "Time %1, AM or PM", "시간 %1, 오전/오후"},
  {226, "Time %1, hour", "시간 %1, 시"},
  {227, "Time %1, minute", "시간 %1, 분"},
  {228, "Skins", "스킨 목록"},
  {229, "Mini player", "미니 플레이어"},
  {230, "Program description", "방송 설명"},
};
// clang-format on

}  // namespace

// A linear search through the rows in order; the first row with the id wins, so a second row with
// the same id would never be found.
QString LoadResString(int id, QLocale::Language language) {
  for (const TEntry& e : kTable)
    if (e.id == id) return QString::fromUtf8(language == QLocale::Korean ? e.korean : e.english);
  // An id with no row gives a null QString, which callers see as empty.
  return {};
}

// QLocale() reads the application's default locale at each call, so a change of default shows from
// the next call.
QString LoadResString(int id) { return LoadResString(id, QLocale().language()); }

QString LoadResName(int id) {
  // Every ampersand is dropped, not only the first: id 101, "&About TOBRI...", becomes "About
  // TOBRI...", and the loop below chops the dots one by one to give "About TOBRI".
  QString name = LoadResString(id).remove('&');
  while (name.endsWith('.')) name.chop(1);
  // Trimming comes after the dots so that spaces before them go too.
  return name.trimmed();
}
