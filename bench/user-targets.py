#!/usr/bin/env python3
"""Sets the medians of bench_user beside their targets.

Usage: bench/user-targets.py BENCH_USER_JSON SUMMARY_TXT
The summary holds the yardsticks' medians of the same run ("label|seconds|MiB").
"""
import json
import sys

# (benchmark, size, target in ms, what the user does); None: see below.
TARGETS = [
    ("BM_InsertKeyConfirmsABook", 1000000, 30, '"Inserisci": Insert key to the next empty book'),
    ("BM_EsciReturnsToTheRememberedBook", 1000000, 30, '"Esci" and the return to the remembered book'),
    ("BM_ModificaMovesABookToTheOtherEnd", 1000000, 30, '"Modifica" moving a book to the other end'),
    ("BM_KeyWhileLookUpPending", 1000000, 16, 'a key in the entry dialog, look-up pending'),
    ("BM_LookUpReplyFillsTheFields", 1000000, 20, "a look-up's reply until the fields show it"),
    ("BM_TitoloClickedFirstTime", 1000000, 1500, '"Titolo" clicked, first sort by a text'),
    ("BM_TitoloClickedAgain", 1000000, 300, '"Titolo" clicked again'),
    ("BM_AutoreClickedFirstTime", 1000000, 1500, '"Autore" clicked, first sort by a text'),
    ("BM_AutoreClickedAgain", 1000000, 300, '"Autore" clicked again'),
    ("BM_CtrlEnd", 1000000, 20, "Ctrl+End"),
    ("BM_CtrlHome", 1000000, 20, "Ctrl+Home"),
    ("BM_PageDownAtTheBottom", 1000000, 20, "Page Down at the bottom"),
    ("BM_DeleteKey", 1000000, 20, "Delete key"),
    ("BM_LinguaDraggedIntoTheGroupByBox", 1000000, 400, '"Lingua" dragged into the group-by box'),
    ("BM_GroupExpandedOrCollapsed", 1000000, 20, "a group expanded or collapsed"),
    ("BM_AutoreDropDownOpened", 1000000, 500, '"Autore" drop-down opened'),
    ("BM_TitoloDropDownOpenedFirstTime", 1000000, 500, '"Titolo" drop-down opened, first time'),
    ("BM_AutoreValuePicked", 1000000, 300, "a value picked, focused book at the far end"),
    ("BM_TuttiPicked", 1000000, 300, '"(Tutti)" picked, focused book at the far end'),
    ("BM_SearchKeyTyped", 1000000, 100, "a key typed in the search box, the slowest"),
    ("BM_StampaTotale", 1000000, 150, '"Stampa TOTALE": page 1 shown'),
    ("BM_StampaHtmlGroupedCollapsed", 100000, 1500, '"Stampa HTML (selezione)", grouped, collapsed'),
    ("BM_StampaHtmlGroupedCollapsed", 1000000, 15000, '"Stampa HTML (selezione)", grouped, collapsed'),
    ("BM_DownToTheNextGroupRow", 1000000, 20, "Down, grouped: to the next group row"),
    ("BM_CtrlEndGrouped", 1000000, 20, "Ctrl+End, grouped, expanded"),
    ("BM_PageDownGrouped", 1000000, 20, "Page Down, grouped, expanded"),
    ("BM_LeftToTheGroupRow", 1000000, 20, "Left on a book: to its group row"),
    ("BM_DeleteKeyGrouped", 1000000, 20, "Delete key, grouped, expanded"),
    ("BM_DeleteKeyWithSummaries", 1000000, 20, "Delete key, grouped, footer summaries"),
    ("BM_PrezzoSumInEveryLinguaGroup", 1000000, 300, '"Somma" of "Prezzo" in every "Lingua" group'),
    ("BM_TitoloBestFit", 1000000, 300, '"Miglior allineamento" of "Titolo"'),
    ("BM_EsportaCsvSelezione", 1000000, 5000, '"Esporta CSV (selezione)": every book written'),
    ("BM_ImportaCsv100000Righe", 1000000, 3000, '"Importa": 100 000 rows added, report shown'),
    ("BM_StatisticheOpened", 1000000, 500, '"Statistiche": window made, opened and painted'),
    ("BM_StatisticheOpenedAgain", 1000000, 500, '"Statistiche": window opened again and painted'),
    ("BM_StatisticheAutoreChosenFirstTime", 1000000, 300, '"Libri per...": "Autore" chosen, first time'),
    ("BM_StatisticheAutoreChosen", 1000000, 300, '"Libri per...": "Autore" chosen again'),
    ("BM_StatisticheBarClicked", 1000000, 300, "a bar clicked: the grid filtered to its author"),
]

# The time a change takes with STATISTICHE open beyond the same change with
# it closed: every chart following the book stored or deleted.
SHARES = [
    ("BM_StatisticheDeleteKey", 1000000, 20, "Delete key: the statistics' share"),
    ("BM_StatisticheInsertKey", 1000000, 20, "a book stored: the statistics' share"),
]

# What the footer summaries add to a change of one book, measured in pairs
# with and without them: (benchmark, counter, target in ms, what).
SUMMARY_COSTS = [
    ("BM_DeleteKeyWithSummaries", "summaries_ms", 5, "summaries updated after a deleted book"),
    ("BM_ModificaStoresAPriceWithSummaries", "summaries_ms", 5,
     "summaries updated after a stored book"),
]

# Targets in microseconds: the duplicate notice after a key typed in "Codice"
# (end to end through the dialog) and the index's answer alone (bench_exchange).
MICRO_TARGETS = [
    ("BM_KeyInCodiceShowsTheNotice", 1000000, 1000, 'a key in "Codice": the notice shown'),
]


def medians(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name, size = b["run_name"].split("/")[:2]
        found[(name, int(size))] = b
    return found


def yardsticks(path):
    seconds = {}
    with open(path) as f:
        for line in f:
            parts = line.strip().split("|")
            if len(parts) == 3:
                seconds[parts[0]] = float(parts[1])
    return seconds


def row(what, size, value, target, unit):
    verdict = "ok" if value <= target else "MISSED"
    print(f"{what:<52} {size:>9} {value:>10.1f} {unit} {target:>8} {unit}  {verdict}")


def main():
    found = medians(sys.argv[1])
    ref = yardsticks(sys.argv[2]) if len(sys.argv) > 2 else {}
    print(f"{'what the user does':<52} {'books':>9} {'median':>13} {'target':>11}")
    for name, size, target, what in TARGETS:
        b = found.get((name, size))
        if b:
            row(what, size, b["real_time"], target, "ms")
    for name, size, target, what in MICRO_TARGETS:
        b = found.get((name, size))
        if b:
            row(what, size, b["real_time"], target, "us")
    for name, size, target, what in SHARES:
        b = found.get((name, size))
        if b and "share_ms" in b:
            row(what, size, b["share_ms"], target, "ms")
    for name, counter, target, what in SUMMARY_COSTS:
        b = found.get((name, 1000000))
        if b and counter in b:
            row(what, 1000000, b[counter], target, "ms")
    for size in (100000, 1000000):
        b = found.get(("BM_StampaTotale", size))
        if b and b.get("pages_per_s"):
            rate = b["pages_per_s"]
            verdict = "ok" if rate >= 2000 else "MISSED"
            what = '"Stampa TOTALE": pages made a second'
            print(f"{what:<52} {size:>9} {rate:>10.0f}    {'>= 2000':>11}     {verdict}")
    b = found.get(("BM_StartUpAndExit", 1000000))
    icukey = ref.get("ref_load icukey (yardstick)")
    save = ref.get("ref_load save (yardstick)")
    if b and icukey:
        limit = 1.3 * icukey * 1000
        row(f"start-up until the window takes keys (1.3 x icukey {icukey:.2f} s)", 1000000,
            b["real_time"], round(limit), "ms")
    if b and save and b.get("exit_s"):
        limit = 1.3 * save * 1000
        row(f"exit with the shutdown save (1.3 x save {save:.2f} s)", 1000000,
            b["exit_s"] * 1000, round(limit), "ms")


if __name__ == "__main__":
    main()
