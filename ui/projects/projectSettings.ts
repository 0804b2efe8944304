/**
 * The pure parts of the project settings dialog: its choices, the model choosing guide (cost
 * guide, content-mode advice, recommendation) and the records sent and handed back on save.
 */
import type { ProjectRecord } from '../api/records';
import { parseBudget } from '../api/spendApi';

/** What the backend keeps per project beside the project record. */
export interface ProjectSettings {
  genre?: string;
  tone?: string;
  cost_tier?: string;
  default_model?: string | null;
  language?: string;
  author_name?: string | null;
  pen_name?: string | null;
  author_contact?: string | null;
  cover_image?: string | null;
  ai_monthly_budget_usd?: number | null;
}

export const outlineTemplates = [
  { value: 'novel', label: 'Novel', hint: 'Full three-act scaffold for fiction and fantasy novels.' },
  { value: 'short_story', label: 'Short Story', hint: 'Tight 2k-10k scaffold with Seven-Point, Freytag, and more.' },
];

export const projectContentModes = [
  { value: 'general', label: 'General', description: 'Standard fiction' },
  { value: 'mature', label: 'Mature', description: 'Violence, dark themes, non-explicit adult' },
  { value: 'explicit', label: 'Explicit', description: 'Adult fiction with explicit content' },
];

export const qualityFloorOptions = [
  { value: 'free', text: 'Free Only' },
  { value: 'budget', text: 'Budget ($0-1/M input)' },
  { value: 'standard', text: 'Standard ($1-15/M input)' },
  { value: 'premium', text: 'Premium (all models)' },
];

const tierNames: Record<string, string> = { free: 'Free Only', budget: 'Budget', standard: 'Standard', premium: 'Premium' };

/** The tier's name in the guide; any other value reads as "Standard". */
export function tierLabel(tier: string): string {
  return tierNames[tier] ?? 'Standard';
}

/** Rough costs per tier. */
export const costGuide: Record<string, { gettingStarted: string; session: string }> = {
  free: { gettingStarted: '$0', session: '$0' },
  budget: { gettingStarted: '$0.30 - $0.80', session: '$0.05 - $0.15' },
  standard: { gettingStarted: '$0.80 - $2.50', session: '$0.15 - $0.40' },
  premium: { gettingStarted: '$2.00 - $6.00', session: '$0.40 - $1.00' },
};

/** The guide's cost row for a tier; unknown tiers use the standard row. */
export function costFor(tier: string): { gettingStarted: string; session: string } {
  return costGuide[tier] ?? costGuide.standard;
}

export function contentModeAdvice(mode: string): string {
  if (mode === 'explicit') {
    return 'Free models like Mistral and Gemma can technically handle explicit content, but many writers find their output formulaic and limited, particularly for dialogue, character voice, and intimate scenes. Budget models ($0.50-1/M) produce noticeably better results. Standard models ($1-15/M) offer the most natural, character-aware output for this content type. The difference is most apparent in scenes that require emotional nuance alongside explicit content.';
  }
  if (mode === 'mature') {
    return 'Mature content (violence, dark themes, non-explicit adult content) is supported by most models at budget tier and above. Free models may occasionally refuse or soften certain scenes.';
  }
  return 'Most AI models handle general fiction well. You have the widest selection at every price tier.';
}

/** The guide's recommendation: the first row matching content mode and floor wins. */
export function recommendation(mode: string, floor: string): string {
  if (mode === 'explicit') {
    if (floor === 'free') {
      return 'Consider raising your tier floor to Budget. The improvement in AI output quality for explicit content is significant, and the cost is minimal ($0.30-0.80 to get started).';
    }
    if (floor === 'budget') {
      return 'Budget tier is a solid choice for explicit fiction. You will see noticeably better character voice and scene quality compared to free models.';
    }
    if (floor === 'standard' || floor === 'premium') {
      return 'Good choice for explicit fiction. Standard and premium models produce the most natural output for character-driven adult content.';
    }
  }
  if (mode === 'mature' && floor === 'free') {
    return 'Free models handle most mature content, but may occasionally soften or refuse darker scenes. Budget tier eliminates this limitation.';
  }
  if (floor === 'free') {
    return 'This setup works well for getting started. You can always raise the tier later if you want more detailed or nuanced AI feedback.';
  }
  if (floor === 'premium') {
    return 'Premium tier gives you access to the most capable models. Best for writers who want the highest quality AI feedback and are comfortable with higher costs.';
  }
  return 'This is a balanced setup. Good quality AI feedback at a reasonable cost.';
}

/** The line under the project model: "This project will use <name> ..." or nothing. */
export function projectModelLine(model: string): string | null {
  if (model.trim() === '') return null;
  return `This project will use ${model.slice(model.lastIndexOf('/') + 1)} for all AI requests.`;
}

/** The outline template a record names; absent counts as `novel`. */
export function recordTemplate(project: ProjectRecord): string {
  return project.outline_template || 'novel';
}

export interface ProjectSettingsForm {
  title: string;
  description: string;
  genre: string;
  tone: string;
  contentMode: string;
  costTier: string;
  model: string;
  /** The book's language ("en_US"); exports and spelling use it. */
  language: string;
  /** The author's details for this book; blank follows Settings. */
  authorName: string;
  penName: string;
  authorContact: string;
  /** The monthly AI budget as typed ("" for none). */
  budget: string;
}

/** Why the form cannot be saved as it is, or null. */
export function projectFormProblem(form: ProjectSettingsForm): string | null {
  return parseBudget(form.budget) === 'invalid' ? 'The monthly budget must be an amount in dollars, such as 5 or 12.50.' : null;
}

/** The save request's body. */
export function buildProjectSaveBody(project: ProjectRecord, form: ProjectSettingsForm): Record<string, unknown> {
  const title = form.title.trim();
  return {
    root_path: project.root_path,
    title: title === '' ? project.title : title,
    description: form.description,
    genre: form.genre,
    tone: form.tone,
    content_mode_default: form.contentMode,
    cost_tier: form.costTier,
    default_model: form.model.trim() === '' ? null : form.model,
    ...(form.language.trim() === '' ? {} : { language: form.language.trim() }),
    author_name: form.authorName,
    pen_name: form.penName,
    author_contact: form.authorContact,
    ai_monthly_budget_usd: parseBudget(form.budget) === 'invalid' ? null : parseBudget(form.budget),
  };
}

export interface SaveReply {
  title?: string;
  description?: string;
  content_mode_default?: string;
  language?: string;
}

/** The project record after a save: reply members where given, the saved model. */
export function projectAfterSave(project: ProjectRecord, reply: SaveReply | null, savedModel: string | null): ProjectRecord {
  return {
    ...project,
    title: reply?.title ?? project.title,
    description: reply?.description ?? project.description,
    content_mode_default: reply?.content_mode_default ?? project.content_mode_default,
    default_model: savedModel,
    ...(typeof reply?.language === 'string' ? { language: reply.language } : {}),
  };
}

/**
 * A language tag as authors read it ("en_GB" → "British English (en_GB)"); the tag alone where
 * the browser knows no name for it.
 */
export function languageName(tag: string): string {
  try {
    const name = new Intl.DisplayNames(['en'], { type: 'language', fallback: 'none' }).of(tag.replace('_', '-'));
    return name ? `${name} (${tag})` : tag;
  } catch {
    return tag;
  }
}
