import { BookUser, Compass, FileText, Heart, MapPin, Scroll, Settings, Sparkles, Workflow } from 'lucide-react';
import type { ReactNode } from 'react';
import type { RecentProjectEntry } from '../../projects';
import { ThemeToggle } from '../../kit/preferences/ThemeToggle';
import type { WorkspaceActions } from '../workspaceActions';
import type { WorkspaceState } from '../workspaceState';
import type { ChapterEntry } from '../../api/records';
import { outlineNote, styleGuideNote, type ProfileType } from '../workspaceTypes';
import { ChapterTreeItem } from './ChapterTreeItem';
import { NavEntry } from './NavEntry';
import { NavSection } from './NavSection';
import { ProjectSwitcher } from './ProjectSwitcher';

/** Optional parts of the navigator; a missing one hides its entries or buttons. */
export interface NavigatorOptions {
  /** Opens the planning screen; without it "Outline" opens the outline note. */
  hasPlanningScreen?: boolean;
  hasPipeline?: boolean;
  hasProfiles?: boolean;
  onOpenProjectSettings?: () => void;
  onOpenSettings?: () => void;
  onOpenAbout?: () => void;
  /** Shown after "ℹ About" (the donation thanks). */
  aboutExtra?: ReactNode;
  /** The writing-progress panel's place. */
  progressPanel?: ReactNode;
  /** The rows under an expanded chapter. */
  renderChapterChildren?: (chapter: ChapterEntry) => ReactNode;
  /** True while a summary view shows this chapter. */
  isSummaryAncestor?: (chapter: ChapterEntry) => boolean;
}

interface ManuscriptNavigatorProps extends NavigatorOptions {
  state: WorkspaceState;
  actions: WorkspaceActions;
  onSwitchProject(entry: RecentProjectEntry): void;
  onMainMenu(): void;
}

const profileEntries: { type: ProfileType; label: string; hint: string; icon: ReactNode }[] = [
  { type: 'character', label: 'Characters', hint: 'Character profiles and trait blocks', icon: <BookUser size={14} /> },
  {
    type: 'relationship',
    label: 'Relationships',
    hint: 'Relationship profiles and dynamic notes',
    icon: <Heart size={14} />,
  },
  { type: 'location', label: 'Locations', hint: 'Location descriptions and atmosphere notes', icon: <MapPin size={14} /> },
  { type: 'lore', label: 'Lore', hint: 'World-building rules and history entries', icon: <Scroll size={14} /> },
];

const footerButton = 'btn btn-ghost w-full justify-start px-3 py-1.5 text-sm';

/** The left column: project, navigation through the book, and the way back to the home screen. */
export function ManuscriptNavigator(props: ManuscriptNavigatorProps) {
  const { state, actions } = props;
  const { project, view, openChapter, openNote, chapters, scope } = state;
  if (!project) return null;
  const outlineActive = props.hasPlanningScreen
    ? view === 'outline_planner'
    : view === 'notes' && openNote?.filename === outlineNote.filename;

  return (
    <nav aria-label="Manuscript" className="flex h-full w-64 shrink-0 flex-col border-r border-line bg-panel">
      <div className="border-b border-line px-3 pt-4 pb-3">
        <div className="flex items-center justify-between px-2">
          <span className="font-display text-lg tracking-tight text-ink">Tessaly</span>
          <ThemeToggle />
        </div>
        <div className="mt-2 flex items-center gap-1">
          <ProjectSwitcher project={project} onSwitch={props.onSwitchProject} onBackToDashboard={props.onMainMenu} />
          {props.onOpenProjectSettings && (
            <button
              type="button"
              title="Project settings"
              aria-label="Project settings"
              onClick={props.onOpenProjectSettings}
              className="rounded-md p-1.5 text-muted hover:bg-surface hover:text-ink"
            >
              <Settings size={15} />
            </button>
          )}
        </div>
      </div>
      {props.progressPanel}
      <div className="px-3 pt-3">
        <button
          type="button"
          title="Return to the main menu (does not affect any open work on disk)"
          onClick={props.onMainMenu}
          className="btn btn-ghost w-full justify-start px-3 py-1.5 text-sm"
        >
          ← Main Menu
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-3 pb-4">
        <NavSection label="Manuscript">
          {chapters.length === 0 ? (
            <p className="px-3 py-1.5 text-sm text-muted">No chapters found.</p>
          ) : (
            chapters.map((chapter) => {
              const expanded = scope.expandedChapters.has(chapter.filename);
              return (
                <ChapterTreeItem
                  key={chapter.filename}
                  chapter={chapter}
                  active={view === 'editor' && openChapter?.filename === chapter.filename}
                  summaryAncestor={props.isSummaryAncestor?.(chapter) ?? false}
                  expanded={expanded}
                  actions={actions}
                >
                  {expanded ? props.renderChapterChildren?.(chapter) : undefined}
                </ChapterTreeItem>
              );
            })
          )}
        </NavSection>
        <NavSection label="Notes">
          <NavEntry
            label="Outline"
            hint="Story structure, targets, and plot beats"
            icon={<Compass size={14} />}
            active={outlineActive}
            onClick={() =>
              props.hasPlanningScreen ? actions.setView('outline_planner') : void actions.showNote(outlineNote.filename, outlineNote.title)
            }
          />
          <NavEntry
            label="Style Guide"
            hint="Rules for tone, voice, and punctuation"
            icon={<FileText size={14} />}
            active={view === 'notes' && openNote?.filename === styleGuideNote.filename}
            onClick={() => void actions.showNote(styleGuideNote.filename, styleGuideNote.title)}
          />
        </NavSection>
        {props.hasPipeline && (
          <NavSection label="Production">
            <NavEntry
              label="Pipeline"
              hint="Autonomous Tessaly pipeline (bible to finalize)"
              icon={<Workflow size={14} />}
              active={view === 'pipeline'}
              onClick={() => actions.setView('pipeline')}
            />
          </NavSection>
        )}
        {props.hasProfiles && (
          <>
            <NavSection label="Profiles">
              {profileEntries.map((entry) => (
                <NavEntry
                  key={entry.type}
                  label={entry.label}
                  hint={entry.hint}
                  icon={entry.icon}
                  onClick={() => actions.openProfiles(entry.type)}
                />
              ))}
            </NavSection>
            <NavSection label="Summaries">
              <NavEntry
                label="Scene Summaries"
                hint="Per-scene summaries used as AI context"
                icon={<Sparkles size={14} />}
                onClick={() => actions.openProfiles('scene_summary')}
              />
            </NavSection>
          </>
        )}
      </div>
      {(props.onOpenSettings || props.onOpenAbout) && (
        <div className="space-y-0.5 border-t border-line px-3 py-3">
          {props.onOpenSettings && (
            <button type="button" className={footerButton} title="Open settings (API key, model selection)" onClick={props.onOpenSettings}>
              ⚙ Settings
            </button>
          )}
          {props.onOpenAbout && (
            <div className="flex items-center">
              <button type="button" className={footerButton} title="About Tessaly: version, license, donations" onClick={props.onOpenAbout}>
                ℹ About
              </button>
              {props.aboutExtra}
            </div>
          )}
        </div>
      )}
    </nav>
  );
}
