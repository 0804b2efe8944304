/** `ChatModeSelector`: the bar that names the profile chat's mode and opens the menu of the four modes above it. */
import { ChevronUp } from 'lucide-react';
import { behaviorMode, behaviorModes, type BehaviorModeId } from './profileChat';

interface ChatModeSelectorProps {
  currentMode: BehaviorModeId;
  open: boolean;
  onToggleOpen(): void;
  onSelectMode(mode: BehaviorModeId): void;
}

export function ChatModeSelector({ currentMode, open, onToggleOpen, onSelectMode }: ChatModeSelectorProps) {
  return (
    <div className="relative border-t border-line px-3 pt-2">
      {open && (
        <div role="menu" aria-label="Chat mode" className="absolute right-3 bottom-full left-3 z-20 mb-1 rounded-lg border border-line bg-panel p-2 shadow-xl">
          <p className="px-2 pb-1.5 text-xs text-muted">Choose what the AI should do. Switching mode clears the conversation.</p>
          {behaviorModes.map((mode) => (
            <button
              key={mode.id}
              type="button"
              role="menuitemradio"
              aria-checked={mode.id === currentMode}
              onClick={() => onSelectMode(mode.id)}
              className={`block w-full rounded px-2 py-1.5 text-left hover:bg-surface ${mode.id === currentMode ? 'bg-brand/15' : ''}`}
            >
              <span className="block text-sm font-medium">{mode.label}</span>
              <span className="block text-xs text-muted">{mode.description}</span>
            </button>
          ))}
        </div>
      )}
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggleOpen}
        className="flex w-full items-center gap-1.5 rounded border border-line px-2 py-1 text-left text-xs hover:border-brand"
      >
        <span className="text-muted">Mode:</span>
        <span className="flex-1 font-medium">{behaviorMode(currentMode).label}</span>
        <ChevronUp size={14} aria-hidden className={`transition-transform ${open ? '' : 'rotate-180'}`} />
      </button>
    </div>
  );
}
