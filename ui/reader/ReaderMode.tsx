/**
 * `ReaderMode`: the whole manuscript as a book over the window, as two facing pages turned a
 * spread at a time or as one scrolling page, with its own reading settings, a chapter list and an
 * in-text search. It only reads.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { failureText } from '../api/client';
import { isExternalLink, openExternalLink } from '../api/externalLink';
import { useModalFocus } from '../kit/useModalFocus';
import { chapterBlockId, firstChapters, manuscriptToHtml, type ManuscriptChapter } from './manuscriptHtml';
import { loadManuscript } from './readerApi';
import { ReaderFooter, ReaderHeader } from './ReaderBars';
import { ChapterList, SettingsPanel } from './ReaderPanels';
import { readReaderSettings, writeReaderSettings, type ReaderSettings } from './readerSettings';
import { PAGE_GAP, PAGE_HEIGHT, PAGE_WIDTH, SPREAD_WIDTH, TURN_STEP, WHEEL_PAUSE_MS } from './spreads';
import { clearHighlights, highlightAll, markCurrent } from './textHighlights';
import { useFitScale, usePaging } from './usePaging';
import './reader.css';

export interface ReaderModeProps {
  projectPath: string;
  onClose(): void;
}

/** Link clicks never move the app's page; web and mail links open outside. */
function onTextClick(event: MouseEvent) {
  const anchor = (event.target as Element).closest?.('a');
  if (!anchor) return;
  event.preventDefault();
  const href = anchor.getAttribute('href') ?? '';
  if (isExternalLink(href)) void openExternalLink(href);
}

export function ReaderMode({ projectPath, onClose }: ReaderModeProps) {
  const [settings, setSettings] = useState<ReaderSettings>(() => readReaderSettings());
  const [chapters, setChapters] = useState<ManuscriptChapter[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [listOpen, setListOpen] = useState(true);
  const [chapterIndex, setChapterIndex] = useState(0);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [searchText, setSearchText] = useState('');
  const [searchedText, setSearchedText] = useState<string | null>(null);
  const [matches, setMatches] = useState<HTMLElement[]>([]);
  const [currentMatch, setCurrentMatch] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLDivElement>(null);
  const clip = useRef<HTMLDivElement>(null);
  const text = useRef<HTMLDivElement>(null);
  const pages = settings.mode === 'pages';
  // Focus moves in, Tab stays inside, and goes back on closing; Escape is the reader's own key.
  useModalFocus(root);

  useEffect(() => {
    let current = true;
    loadManuscript(projectPath).then(
      (loaded) => current && setChapters(loaded),
      (failure) => current && setError(failureText(failure, 'Load failed')),
    );
    return () => {
      current = false;
    };
  }, [projectPath]);

  const blocks = useMemo(() => (chapters ? manuscriptToHtml(chapters) : []), [chapters]);
  // The first chapters are laid out and shown at once; the rest joins them right after the first
  // paint, so a long manuscript opens without waiting for every page to be laid out.
  const [laidOut, setLaidOut] = useState(0);
  useLayoutEffect(() => {
    const target = text.current;
    if (!target || !chapters) return;
    const first = firstChapters(chapters);
    target.innerHTML = blocks.slice(0, first).join('');
    setLaidOut(first);
    if (first === blocks.length) return;
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        target.insertAdjacentHTML('beforeend', blocks.slice(first).join(''));
        setLaidOut(blocks.length);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [chapters, blocks]);
  const scale = useFitScale(area, pages && Boolean(chapters));
  const layoutKey = `${laidOut}|${settings.fontFamily}|${settings.fontSize}|${settings.lineSpacing}|${settings.mode}`;
  const paging = usePaging(clip, pages, layoutKey, scale);

  const change = useCallback((update: Partial<ReaderSettings>) => setSettings((was) => writeReaderSettings(was, update)), []);

  const goToChapter = useCallback(
    (index: number) => {
      if (!chapters?.length) return;
      const next = Math.min(Math.max(index, 0), chapters.length - 1);
      setChapterIndex(next);
      const block = document.getElementById(chapterBlockId(chapters[next].filename));
      if (!block) return;
      if (pages) paging.showElement(block);
      else block.scrollIntoView({ behavior: 'smooth', block: 'start' });
    },
    [chapters, pages, paging],
  );

  const showMatch = useCallback(
    (mark: HTMLElement | undefined) => {
      if (!mark) return;
      if (pages) paging.showElement(mark);
      else mark.scrollIntoView({ behavior: 'smooth', block: 'center' });
    },
    [pages, paging],
  );

  const runSearch = () => {
    if (!text.current) return;
    const found = highlightAll(text.current, searchText);
    setSearchedText(searchText);
    setMatches(found);
    setCurrentMatch(found.length ? 1 : 0);
    markCurrent(found, 0);
    showMatch(found[0]);
  };
  const stepMatch = (by: 1 | -1) => {
    if (!matches.length) return;
    const next = ((currentMatch - 1 + by + matches.length) % matches.length) + 1;
    setCurrentMatch(next);
    markCurrent(matches, next - 1);
    showMatch(matches[next - 1]);
  };
  const closeSearch = useCallback(() => {
    if (text.current) clearHighlights(text.current);
    setSearchOpen(false);
    setSearchText('');
    setSearchedText(null);
    setMatches([]);
    setCurrentMatch(0);
  }, []);
  const toggleSearch = useCallback(() => {
    if (searchOpen) closeSearch();
    else {
      setSearchOpen(true);
      setSettingsOpen(false);
    }
  }, [searchOpen, closeSearch]);

  // Keys anywhere in the window while the reader is open; the editor underneath never sees them.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const typing = event.target instanceof HTMLInputElement;
      if (event.key === 'Escape') {
        event.stopPropagation();
        if (searchOpen) closeSearch();
        else onClose();
      } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'f') {
        event.preventDefault();
        event.stopPropagation();
        toggleSearch();
      } else if (pages && !typing && (event.key === 'ArrowRight' || event.key === 'PageDown')) {
        event.preventDefault();
        event.stopPropagation();
        paging.turn(1);
      } else if (pages && !typing && (event.key === 'ArrowLeft' || event.key === 'PageUp')) {
        event.preventDefault();
        event.stopPropagation();
        paging.turn(-1);
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [searchOpen, closeSearch, toggleSearch, onClose, pages, paging]);

  // A mostly vertical wheel turns one spread, at most one per 350 ms.
  useEffect(() => {
    const target = area.current;
    if (!target || !pages) return;
    let last = 0;
    const onWheel = (event: WheelEvent) => {
      if (Math.abs(event.deltaY) < Math.abs(event.deltaX)) return;
      event.preventDefault();
      const now = performance.now();
      if (now - last < WHEEL_PAUSE_MS || event.deltaY === 0) return;
      last = now;
      paging.turn(event.deltaY > 0 ? 1 : -1);
    };
    target.addEventListener('wheel', onWheel, { passive: false });
    return () => target.removeEventListener('wheel', onWheel);
  }, [pages, paging, chapters]);

  const themeClass = settings.theme === 'dark' ? 'reader-dark' : 'reader-light';
  const frame = (body: React.ReactNode) => (
    <div ref={root} tabIndex={-1} role="dialog" aria-label="Reader mode" className={`${themeClass} fixed inset-0 z-50 flex flex-col bg-[var(--reader-window)] text-[var(--reader-text)] outline-none`}>
      {body}
    </div>
  );

  if (error) {
    return frame(
      <div className="m-auto flex flex-col items-center gap-3">
        <p style={{ color: '#F87171' }}>{error}</p>
        <button type="button" className="rounded border border-[var(--reader-line)] px-4 py-1" onClick={onClose}>
          Close
        </button>
      </div>,
    );
  }
  if (!chapters) return frame(<p className="m-auto text-[var(--reader-muted)]">Loading manuscript...</p>);

  const titles = chapters.map((chapter) => chapter.title);
  return frame(
    <>
      <ReaderHeader
        title={titles[chapterIndex] ?? ''}
        index={chapterIndex}
        total={chapters.length}
        onChapter={goToChapter}
        search={
          searchOpen
            ? { text: searchText, searched: searchedText === searchText, setText: setSearchText, go: runSearch, count: matches.length, current: currentMatch, next: () => stepMatch(1), previous: () => stepMatch(-1), close: closeSearch }
            : null
        }
        onToggleSearch={toggleSearch}
        mode={settings.mode}
        onMode={(mode) => change({ mode })}
        settingsOpen={settingsOpen}
        onToggleSettings={() => {
          if (!settingsOpen && searchOpen) closeSearch();
          setSettingsOpen(!settingsOpen);
        }}
        theme={settings.theme}
        onToggleTheme={() => change({ theme: settings.theme === 'dark' ? 'light' : 'dark' })}
        onClose={onClose}
      />
      {settingsOpen && <SettingsPanel settings={settings} onChange={change} />}
      <div className="flex min-h-0 flex-1">
        <ChapterList titles={titles} current={chapterIndex} open={listOpen} onToggle={() => setListOpen(!listOpen)} onChapter={goToChapter} />
        <div ref={area} data-testid="reader-area" aria-busy={laidOut < blocks.length} className={`min-w-0 flex-1 ${pages ? 'flex items-center justify-center overflow-hidden' : 'overflow-y-auto'}`}>
          <div
            className={pages ? 'reader-pages relative shrink-0' : 'reader-page mx-auto my-8 min-h-[calc(100%-4rem)] px-10 py-12'}
            style={
              pages
                ? { width: SPREAD_WIDTH, height: PAGE_HEIGHT, transform: `scale(${scale})`, transformOrigin: 'center' }
                : { width: PAGE_WIDTH }
            }
          >
            {pages && <div className="reader-page absolute left-0 top-0" style={{ width: PAGE_WIDTH, height: PAGE_HEIGHT }} />}
            {pages && <div className="reader-page absolute top-0" style={{ left: PAGE_WIDTH + PAGE_GAP, width: PAGE_WIDTH, height: PAGE_HEIGHT }} />}
            <div
              ref={clip}
              data-testid="reader-clip"
              className={pages ? 'reader-clip absolute inset-0 overflow-x-auto overflow-y-hidden' : ''}
              onScroll={pages ? paging.onScroll : undefined}
            >
              <div
                ref={text}
                className="reader-text"
                style={{ fontFamily: settings.fontFamily, fontSize: settings.fontSize, lineHeight: settings.lineSpacing, width: pages ? SPREAD_WIDTH : undefined }}
                onClick={onTextClick}
              />
              {pages && <div aria-hidden className="absolute top-0 h-px w-px" style={{ left: paging.spreads * TURN_STEP - 1 }} />}
            </div>
          </div>
        </div>
      </div>
      <ReaderFooter mode={settings.mode} spread={paging.spread} spreads={paging.spreads} chapters={chapters.length} onSpread={paging.goToSpread} />
    </>,
  );
}
