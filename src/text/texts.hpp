/*
 * Holds the program's wording as pairs of string literals, whose pointers stay valid for the whole
 * run. Calling a Text with the resolved language picks one side, and a pattern then goes through
 * fill(), which works purely by position. Both languages therefore need the same number of markers
 * in the same argument order. Give both strings for each entry: a Text with one string leaves nl
 * null, and a std::string_view must not be built from that. Wording that changes with a count is
 * split into singular and plural entries.
 */
#pragma once
// Every user-visible text of the program, in English and Dutch. "{}" marks
// where a value goes (see fill()).
#include "text/text.hpp"

namespace fernlark::texts {

// ---- Page frame -----------------------------------------------------------
inline constexpr Text kTabTimer{"Timer", "Timer"};
inline constexpr Text kTabStatistics{"Statistics", "Statistieken"};
inline constexpr Text kTabSettings{"Settings", "Instellingen"};
// Tooltips of the three tabs, numbered 1 to 3.
inline constexpr Text kTabTooltip{"Ctrl+{}", "Ctrl+{}"};

// ---- Phase labels (timer page titles, status line) --------------------------
inline constexpr Text kFocusTime{"Focus Time", "Focustijd"};
inline constexpr Text kBreakTime{"Break Time", "Pauzetijd"};
inline constexpr Text kLongBreak{"Long Break", "Lange pauze"};
// The phase labels carry no markers, so they fit phase_label(), which returns a bare const char*
// with no step for filling in values.
inline constexpr Text kExtraFocus{"Extra Focus", "Extra focus"};

// ---- Timer page -------------------------------------------------------------
inline constexpr Text kSessionOf{"Session {} of {}", "Sessie {} van {}"};
// Takes a clock time that is already formatted; the pattern adds no unit or punctuation around it.
inline constexpr Text kEndsAt{"Ends at {}", "Klaar om {}"};
inline constexpr Text kIntentionHint{"What are you working on?", "Waar werk je aan?"};
// Under a text field that refused a character it cannot hold.
inline constexpr Text kCannotType{"This character can't be typed here", "Dit teken kan hier niet worden getypt"};
inline constexpr Text kReset{"Reset", "Herstel"};
inline constexpr Text kResetTooltip{"Back to the first session of the cycle.", "Terug naar de eerste sessie van de cyclus."};
inline constexpr Text kSkip{"Skip", "Sla over"};
inline constexpr Text kSkipTooltip{
    "Ends the current focus session or break early. Skipped sessions don't count.",
    "Be\u00EBindigt de huidige focussessie of pauze vroegtijdig. Overgeslagen sessies tellen niet mee."};
// The key is named inside the text, so a new key binding means editing both languages here. The
// same holds for kUndoTooltip.
inline constexpr Text kPrimaryTooltip{"Start or pause: Space", "Starten of pauzeren: spatiebalk"};
inline constexpr Text kPause{"Pause", "Pauzeer"};
inline constexpr Text kResume{"Resume", "Hervat"};
// Each start label is a whole phrase rather than "Start {}", because the Dutch verb varies: "Begin
// pauze" but "Start focus".
inline constexpr Text kStartLongBreak{"Start Long Break", "Begin lange pauze"};
inline constexpr Text kStartBreak{"Start Break", "Begin pauze"};
inline constexpr Text kStart{"Start", "Start"};
inline constexpr Text kStartFocus{"Start Focus", "Start focus"};
inline constexpr Text kSessionSkipped{"Session skipped", "Sessie overgeslagen"};
inline constexpr Text kTimerReset{"Timer reset", "Timer hersteld"};
inline constexpr Text kUndo{"Undo", "Ongedaan maken"};
inline constexpr Text kUndoTooltip{"Undo: Ctrl+Z", "Ongedaan maken: Ctrl+Z"};
// The plus sign and the unit belong to the pattern, so the argument is a bare number: "5" gives
// "+5 min".
inline constexpr Text kInTheFlow{"In the flow? +{} min", "In de flow? +{} min"};
inline constexpr Text kToday{"Today", "Vandaag"};
inline constexpr Text kThisWeek{"This Week", "Deze week"};
inline constexpr Text kFocused{"{} focused", "{} gefocust"};
inline constexpr Text kOfSessions{"{} of {} sessions", "{} van {} sessies"};
// The goal of 1 is part of the wording, leaving one marker for the sessions done: "0" gives "0 of
// 1 session". A goal passed as a second argument would be ignored by fill().
inline constexpr Text kOfOneSession{"{} of 1 session", "{} van 1 sessie"};

// ---- Shared number texts ------------------------------------------------------
inline constexpr Text kOneSession{"1 session", "1 sessie"};
// Serves every count but 1, including "0 sessions"; a 1 put in here would read "1 sessions".
inline constexpr Text kSessions{"{} sessions", "{} sessies"};
// The abbreviation is the same for one and many, so minutes and hours need no singular entry,
// unlike sessions and days.
inline constexpr Text kMinutes{"{} min", "{} min"};
inline constexpr Text kHours{"{} h", "{} u"};
// Hours come first in both languages: 90 minutes are passed as "1" and "30" and read "1 h 30 min"
// or "1 u 30 min".
inline constexpr Text kHoursMinutes{"{} h {} min", "{} u {} min"};
inline constexpr Text kOneDay{"1 day", "1 dag"};
inline constexpr Text kDays{"{} days", "{} dagen"};

// ---- Statistics page ------------------------------------------------------------
inline constexpr Text kStatsEmpty{"Finish a focus session and your statistics appear here.",
                                  "Rond een focussessie af en je statistieken verschijnen hier."};
inline constexpr Text kTileSessions{"Sessions", "Sessies"};
inline constexpr Text kTileFocused{"Focused", "Gefocust"};
inline constexpr Text kGoalReached{"Weekly goal reached", "Weekdoel gehaald"};
inline constexpr Text kOneMoreSession{"1 more session to reach your weekly goal.", "Nog 1 sessie tot je weekdoel."};
// Takes the sessions still missing, not the goal: 3 done of 5 is passed as "2". A remainder of 1
// belongs to kOneMoreSession.
inline constexpr Text kMoreSessions{"{} more sessions to reach your weekly goal.", "Nog {} sessies tot je weekdoel."};
// This week's value is the first argument and last week's the second; swapped arguments would
// still give a well-formed but wrong sentence.
inline constexpr Text kThisWeekLastWeek{"{} this week, {} last week", "{} deze week, {} vorige week"};
inline constexpr Text kFocusStreak{"Focus Streak", "Focusreeks"};
inline constexpr Text kCurrent{"Current", "Huidig"};
inline constexpr Text kBest{"Best", "Beste"};
inline constexpr Text kShields{"Shields", "Schilden"};
// The days 7, 30 and 100 are written out in both strings, so a change to when shields are earned
// has to be repeated here by hand.
inline constexpr Text kShieldsExplanation{
    "A shield saves your streak on a day without a session. You earn one at 7, 30 and 100 days.",
    "Een schild redt je reeks op een dag zonder sessie. Je verdient er een bij 7, 30 en 100 dagen."};
inline constexpr Text kLast7Days{"Last 7 days", "Afgelopen 7 dagen"};
// Weekday letters, Monday first.
inline constexpr Text kWeekdayLetters[7] = {{"M", "M"}, {"T", "D"}, {"W", "W"}, {"T", "D"},
                                            {"F", "V"}, {"S", "Z"}, {"S", "Z"}};
// Weekday names, Monday first, and a chart bar as a screen reader reads it.
inline constexpr Text kWeekdayNames[7] = {{"Monday", "maandag"},   {"Tuesday", "dinsdag"}, {"Wednesday", "woensdag"},
                                          {"Thursday", "donderdag"}, {"Friday", "vrijdag"},  {"Saturday", "zaterdag"},
                                          {"Sunday", "zondag"}};
// Meant for the full weekday name, since single letters are ambiguous: T stands for two days in
// English, D and Z each for two in Dutch. "Monday" and "2 sessions" give "Monday: 2 sessions".
inline constexpr Text kDayBar{"{}: {}", "{}: {}"};
inline constexpr Text kWorkedOn{"What you worked on this week", "Waar je deze week aan werkte"};
inline constexpr Text kAllTime{"All time", "Alles bij elkaar"};
inline constexpr Text kFocusHours{"Focus Hours", "Focusuren"};
inline constexpr Text kBestDay{"Best Day", "Beste dag"};
inline constexpr Text kBestWeek{"Best Week", "Beste week"};
inline constexpr Text kFullCycles{"Full cycles", "Volledige cycli"};
// The threshold is spelled as a word here, while kLongBreakCaption writes its 4 as a digit, so
// searching for the digit misses this text.
inline constexpr Text kFullCyclesCaption{"Days with four or more sessions", "Dagen met vier of meer sessies"};

// ---- Settings page ------------------------------------------------------------
inline constexpr Text kDurations{"Durations", "Duur"};
inline constexpr Text kFocus{"Focus", "Focus"};
inline constexpr Text kBreak{"Break", "Pauze"};
// Has the same wording as the phase label kLongBreak but is a separate entry; rewording one leaves
// the other as it is.
inline constexpr Text kLongBreakSetting{"Long Break", "Lange pauze"};
inline constexpr Text kLongBreakCaption{"After every 4 focus sessions you get a long break.",
                                        "Na elke 4 focussessies krijg je een lange pauze."};
inline constexpr Text kWeeklyGoal{"Weekly goal", "Weekdoel"};
inline constexpr Text kFlow{"Flow", "Verloop"};
inline constexpr Text kAutoStartBreak{"Auto-start Break", "Pauze automatisch starten"};
inline constexpr Text kAutoStartFocus{"Auto-start Focus", "Focus automatisch starten"};
inline constexpr Text kAlerts{"Alerts", "Signalen"};
inline constexpr Text kSound{"Sound", "Geluid"};
inline constexpr Text kSoundExplanation{"A chime when a session or break ends.", "Een belletje als een sessie of pauze eindigt."};
inline constexpr Text kNotifications{"Notifications", "Meldingen"};
inline constexpr Text kNotificationsExplanation{
    "A desktop notification when a phase ends while Fernlark is in the background.",
    "Een bureaubladmelding als een fase eindigt terwijl Fernlark op de achtergrond staat."};
inline constexpr Text kDisplay{"Display", "Weergave"};
inline constexpr Text kShowSeconds{"Show Seconds", "Seconden tonen"};
// "Off" describes the setting's state, not an instruction: with Show Seconds off,
// counts_whole_minutes() holds for a running focus phase. Breaks keep their seconds.
inline constexpr Text kShowSecondsExplanation{"Off, a running focus session shows whole minutes, which is calmer.",
                                              "Uit toont een lopende focussessie hele minuten, wat rustiger is."};
inline constexpr Text kCloseToTray{"Keep Running When Closed", "Doorlopen na sluiten"};
// Sends the user to the menu to quit, so this wording has to stay in step with kQuitFernlark.
inline constexpr Text kCloseToTrayExplanation{
    "Closing the window leaves the timer in the notification area. Quit from its menu.",
    "Het venster sluiten laat de timer in het systeemvak doorlopen. Stoppen kan via dat menu."};
inline constexpr Text kLanguage{"Language", "Taal"};
inline constexpr Text kSystem{"System", "Systeem"};
// Language names are plain strings, each in its own language, so users can find theirs whatever
// language is active. Being no Text, they are used without a language argument.
inline constexpr const char* kEnglish = "English";
inline constexpr const char* kNederlands = "Nederlands";
inline constexpr Text kYou{"You", "Jij"};
inline constexpr Text kYourName{"Your Name", "Je naam"};
// The version is part of the literal and does not follow any other constant here; a new release
// needs this line edited.
inline constexpr const char* kVersionLine = "Fernlark 2.1.0";
// Has no marker, so fill() can't insert the location; it has to be shown as a text of its own.
inline constexpr Text kSavedIn{"Your sessions are saved in", "Je sessies worden bewaard in"};

// ---- Screen readers --------------------------------------------------------------
// The time in the dial, in words: "24 minutes 59 seconds remaining".
inline constexpr Text kOneMinute{"1 minute", "1 minuut"};
// Spelled out where kMinutes abbreviates, so that speech gets whole words. This makes a singular
// entry necessary: "1 minute", but "0 minutes" and "2 minutes".
inline constexpr Text kMinutesWord{"{} minutes", "{} minuten"};
inline constexpr Text kOneSecond{"1 second", "1 seconde"};
inline constexpr Text kSecondsWord{"{} seconds", "{} seconden"};
// The marker takes the complete time phrase, because the languages place the word on opposite
// sides: "1 minute remaining" but "Nog 1 minuut".
inline constexpr Text kRemaining{"{} remaining", "Nog {}"};

// ---- Status line, window title, tray ----------------------------------------------
inline constexpr Text kPausedMarker{"Paused", "Gepauzeerd"};
inline constexpr const char* kAppName = "Fernlark";
inline constexpr Text kShowFernlark{"Show Fernlark", "Toon Fernlark"};
inline constexpr Text kQuitFernlark{"Quit Fernlark", "Stop Fernlark"};
// The tray's start/pause item: "Start" when not running, kPause while running.

// ---- Command line ---------------------------------------------------------------
// What `fernlark --status` prints for an idle timer.
inline constexpr Text kIdle{"Idle", "Inactief"};

// ---- Desktop notifications ------------------------------------------------------
inline constexpr Text kFocusComplete{"Focus Time Complete!", "Focustijd voltooid!"};
inline constexpr Text kTimeForBreak{"Time to take a break", "Tijd voor een pauze"};
// Announces the long break, where kTimeForBreak leaves the kind of break open.
inline constexpr Text kCycleComplete{"Cycle complete, time for a long break", "Cyclus voltooid, tijd voor een lange pauze"};
inline constexpr Text kBreakComplete{"Break Complete!", "Pauze voltooid!"};
inline constexpr Text kReadyToFocus{"Ready to focus again?", "Klaar om weer te focussen?"};

}  // namespace fernlark::texts
