/**
 * The context picker's transient state and its attach flows. Everything here starts afresh each
 * time the picker opens; a list reply that arrives after the author moved to another tab or
 * scope is dropped.
 */
import { useEffect, useRef, useState } from 'react';
import { chipKey, type ChipKindId, type ContextChip, type IncludeOptions } from '../api/records';
import { attachDefault, hasTraitSections, profileContextText, type ProfileRecord } from '../profiles';
import { profileChipKind, type ProfileKindId } from './chipKinds';
import {
  chapterLabel,
  chapterSummaryChip,
  chapterSummaryChipName,
  noteChip,
  sceneLabel,
  sceneSummaryChip,
  sceneSummaryChipName,
} from './chipMaking';
import { tokenEstimate } from './chipText';
import {
  listAllSceneSummaries,
  listChapterSummaries,
  listProfiles,
  loadChapterSummary,
  loadNote,
  loadProfile,
  loadSceneSummary,
  type ChapterScenesEntry,
  type ChapterSummaryEntry,
  type ProfileEntry,
} from './contextApi';

export type PickerTab = ProfileKindId | 'chapter_summary' | 'scene_summary' | 'notes';
export type PickerScope = 'book' | 'series';

export interface ContextPickerInputs {
  rootPath: string;
  /** Empty when the project is not in a series. */
  seriesPath: string;
  currentChapterFilename: string | null;
  existingChips: readonly ContextChip[];
  onAdd(chip: ContextChip): void;
  onClose(): void;
}

/** The profile being configured before it is attached. */
export interface Configuring {
  kind: ChipKindId;
  name: string;
  record: ProfileRecord;
}

const isProfileTab = (tab: PickerTab): tab is ProfileKindId => tab !== 'chapter_summary' && tab !== 'scene_summary' && tab !== 'notes';

export function useContextPicker(inputs: ContextPickerInputs) {
  const { rootPath, seriesPath, currentChapterFilename, existingChips, onAdd, onClose } = inputs;
  const [tab, setTab] = useState<PickerTab>('character');
  const [scope, setScope] = useState<PickerScope>('book');
  const [suggestions, setSuggestions] = useState<ProfileEntry[]>([]);
  const [profiles, setProfiles] = useState<ProfileEntry[] | null>(null);
  const [chapterSummaries, setChapterSummaries] = useState<ChapterSummaryEntry[] | null>(null);
  const [sceneGroups, setSceneGroups] = useState<ChapterScenesEntry[] | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [loadingEntry, setLoadingEntry] = useState<string | null>(null);
  const [configuring, setConfiguring] = useState<Configuring | null>(null);
  const [include, setInclude] = useState<IncludeOptions>(attachDefault);
  const [helpOpen, setHelpOpen] = useState(false);
  const profileRequest = useRef(0);
  const fromSeries = scope === 'series' && seriesPath !== '';

  const attachedKeys = new Set(existingChips.map(chipKey));
  const isAttached = (type: ChipKindId, name: string) => attachedKeys.has(chipKey({ type, name }));

  useEffect(() => {
    let live = true;
    void listProfiles(rootPath, 'character').then((entries) => live && setSuggestions(entries));
    return () => {
      live = false;
    };
  }, [rootPath]);

  useEffect(() => {
    if (!isProfileTab(tab)) return;
    const request = ++profileRequest.current;
    setProfiles(null);
    void listProfiles(fromSeries ? seriesPath : rootPath, tab).then((entries) => {
      if (request === profileRequest.current) setProfiles(entries);
    });
  }, [tab, fromSeries, rootPath, seriesPath]);

  useEffect(() => {
    if (tab === 'chapter_summary' && chapterSummaries === null) void listChapterSummaries(rootPath).then(setChapterSummaries);
    if (tab === 'scene_summary' && sceneGroups === null) {
      void listAllSceneSummaries(rootPath).then((groups) => {
        setSceneGroups(groups);
        if (groups.some((group) => group.chapter_filename === currentChapterFilename)) setExpanded(new Set([currentChapterFilename!]));
      });
    }
  }, [tab, rootPath, chapterSummaries, sceneGroups, currentChapterFilename]);

  /** Loads one piece and makes its chip; any failure closes the picker without attaching. */
  async function attachLoaded(entryKey: string, make: () => Promise<ContextChip | null>) {
    setLoadingEntry(entryKey);
    try {
      const chip = await make();
      if (chip) onAdd(chip);
    } catch {
      onClose();
    } finally {
      setLoadingEntry(null);
    }
  }

  async function selectProfile(kind: ChipKindId, type: ProfileKindId, folder: string, entry: ProfileEntry) {
    if (isAttached(kind, entry.name)) return onClose();
    setLoadingEntry(`${kind}:${entry.filename}`);
    try {
      const record = await loadProfile<ProfileRecord>(folder, type, entry.filename);
      setConfiguring({ kind, name: entry.name, record });
      setInclude(attachDefault);
    } catch {
      onClose();
    } finally {
      setLoadingEntry(null);
    }
  }

  return {
    tab,
    setTab,
    scope,
    setScope,
    hasSeries: seriesPath !== '',
    suggestions: suggestions.filter((entry) => !isAttached('character', entry.name) && !isAttached('series_character', entry.name)),
    profiles,
    chapterSummaries,
    sceneGroups,
    expanded,
    toggleGroup(filename: string) {
      setExpanded((was) => {
        const next = new Set(was);
        if (!next.delete(filename)) next.add(filename);
        return next;
      });
    },
    loadingEntry,
    isAttached,
    /** The kind a profile entry of the open tab attaches as. */
    profileKind: isProfileTab(tab) ? profileChipKind(tab, fromSeries) : null,
    selectSuggestion: (entry: ProfileEntry) => void selectProfile('character', 'character', rootPath, entry),
    selectProfileEntry(entry: ProfileEntry) {
      if (!isProfileTab(tab)) return;
      void selectProfile(profileChipKind(tab, fromSeries), tab, fromSeries ? seriesPath : rootPath, entry);
    },
    attachNote(name: string, filename: string) {
      if (isAttached('note', name)) return onClose();
      void attachLoaded(`note:${name}`, async () => noteChip(name, await loadNote(rootPath, filename)));
    },
    attachChapterSummary(entry: ChapterSummaryEntry) {
      const chapterTitle = chapterLabel(entry.chapter_title, entry.chapter_filename);
      if (isAttached('chapter_summary', chapterSummaryChipName(chapterTitle))) return onClose();
      void attachLoaded(`chapter_summary:${entry.chapter_filename}`, async () =>
        chapterSummaryChip(chapterTitle, await loadChapterSummary(rootPath, entry.chapter_filename)),
      );
    },
    attachSceneSummary(group: ChapterScenesEntry, index: number, title: string) {
      const name = sceneSummaryChipName(chapterLabel(group.chapter_title, group.chapter_filename), sceneLabel(title, index));
      if (isAttached('scene_summary', name)) return onClose();
      void attachLoaded(`scene_summary:${group.chapter_filename}:${index}`, async () =>
        sceneSummaryChip(name, await loadSceneSummary(rootPath, group.chapter_filename, index)),
      );
    },
    configuring,
    include,
    setInclude,
    tokens: configuring ? tokenEstimate(profileContextText(configuring.record, include)) : 0,
    hasTraits: configuring ? hasTraitSections(configuring.record.type) : false,
    hasSummary: configuring ? (configuring.record.full_ai_summary ?? '').trim() !== '' : false,
    cancelConfiguring: () => setConfiguring(null),
    attachConfigured() {
      if (!configuring) return;
      const { kind, name, record } = configuring;
      onAdd({ type: kind, name, content: profileContextText(record, include), include: { ...include } });
    },
    helpOpen,
    setHelpOpen,
  };
}

export type ContextPickerModel = ReturnType<typeof useContextPicker>;
